#pragma once
// Small pieces of the document text format shared by the document, the
// factory and the clipboard texts.
#include <istream>
#include <string>
#include <string_view>

// Skips white space, then reads one token: a token that begins with a double
// quote runs to the next double quote (both quotes consumed, neither kept);
// any other token runs to the next white-space character, which is left in
// the stream. There is no length limit, so a long name is never split. False
// (with the stream failed) when no token is left.
bool ReadToken(std::istream& is, std::string& token);

// Whether ReadToken gives the name back as it is: not empty, no white space,
// no leading double quote.
bool IsTokenName(std::string_view name);

// Compares character by character until either text ends: true when no
// difference was found, so also when one is a prefix of the other.
bool MatchesPrefix(std::string_view a, std::string_view b);
