#pragma once
// The upgrade of version 0.5 documents to version 0.6: the stereo delay's
// values move the delay units from last to first, and the flanger's and
// phaser's two sweep values become one range value.
#include <cstddef>
#include <istream>
#include <ostream>
#include <string>
#include <vector>

// lines: the document's lines after its ".swh 0.5" header. Returns the 0.6
// text, from its ".swh 0.6" header to "end" (written only when the old
// document had it, so that a truncated document stays recognisably so).
// badLines gets the indices of contraption lines whose values could not be
// upgraded; they are copied as they stand.
std::string UpgradeOldDocument(const std::vector<std::string>& lines, std::vector<std::size_t>& badLines);

// One braces text each: "{ a, b, c, d, u }" -> "{ u, a, b, c, d }", and
// "{ lo, hi, r, ... }" -> "{ lo hi, r, ... }"; "{ }" gives "{  }". False
// (the stream failed) when the text is not of that shape.
bool UpgradeSDelayEntry(std::istream& in, std::ostream& out);
bool UpgradeModulationEntry(std::istream& in, std::ostream& out);
