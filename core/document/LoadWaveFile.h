#pragma once
// Loading a whole 16-bit mono or stereo wave file into a function table,
// resampled to the program's rate (stereo is summed at 0.76 each side).
#include <cstdint>
#include <string>
#include <vector>

#include "core/document/SWWaveFileInfo.h"
#include "core/signal/MGFunctionTable.h"

// Probes the file into info (when given) and fills the table's points and its
// guard point: as many entries as the file gives, then zeros. A file that is
// not a 16-bit PCM wave file leaves the table as it was (false); one with more
// than two channels is valid but gives an all-zero table. A file shorter than
// its header says gives what is really there. filled (when given) receives the
// entries made from the file, 0 when it gave none.
bool LoadWaveFile(MGFunctionTable& table, const std::string& fileName, SWWaveFileInfo* info = nullptr,
                  std::uint32_t* filled = nullptr);

// Reads up to maxFrames whole frames of a probed file's data, interleaved, into
// samples (resized to what was read); returns the frames read, fewer when the
// file ends early, 0 when it cannot be read.
std::uint64_t ReadWaveFrames(const std::string& fileName, const SWWaveFileInfo& info, std::uint64_t maxFrames,
                             std::vector<std::int16_t>& samples);
