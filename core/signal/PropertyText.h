#pragma once
// Reading and writing the pieces of property, table and preset texts.
// Everything here ignores the C locale and the stream's imbued locale:
// numbers always use '.', blanks are the six ASCII white-space characters,
// and output goes through unformatted writes, so a stream's width or
// grouping settings never leak into a document.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class MGProperty;

namespace proptext {

// Blanks, tabs, line ends, vertical tabs and form feeds.
inline bool IsBlank(int ch) {
    return ch == ' ' || ch == '\t' || ch == '\n' || ch == '\r' || ch == '\v' || ch == '\f';
}

// Skips what IsBlank accepts.
void SkipBlanks(std::istream& is);

// Extracts one character after skipping blanks. False (with the stream failed)
// when the input ends first.
bool GetNonBlank(std::istream& is, char& c);

// Skips up to and including the next '}' outside double quotes. False (with
// the stream failed) when the input ends first.
bool SkipPastClose(std::istream& is);

// Number readers: skip blanks, take the longest token the number's syntax
// allows, convert it. On failure the stream's fail state is set and the
// target is left as it was.
bool ReadInt(std::istream& is, std::int32_t& value);
bool ReadDouble(std::istream& is, double& value);
bool ReadFloat(std::istream& is, float& value);
// A number rounded once to the nearest float, so that FormatShortestFloat's
// text gives the same float back; a number beyond the float's range keeps its
// double value.
bool ReadFloatValue(std::istream& is, double& value);

// Reads a double-quoted text with backslash escapes (the quote is preceded by
// blanks at most). A first character other than '"' puts the stream into its
// bad state; input that ends inside the quotes fails the stream. Only a
// complete text is stored into value.
bool ReadQuoted(std::istream& is, std::string& value);

// The number as %g with six significant digits would print it in the C locale.
std::string FormatDouble(double value);
// The shortest text that reads back as the same float as the value (at most
// nine significant digits); a value beyond the float's range, or not a
// number, as FormatDouble gives it.
std::string FormatShortestFloat(double value);
// The number as %.<decimals>f would print it in the C locale.
std::string FormatFixed(double value, int decimals);
std::string FormatInt(long long value);
// The text in double quotes, with backslash and double quote escaped.
std::string Quote(std::string_view text);

// Unformatted output of a text.
void Put(std::ostream& os, std::string_view text);

// Extracts the "{" of a braces text (anything else puts the stream into its
// bad state) and the first non-blank character after it.
bool OpenBraces(std::istream& is, char& c);

// The values of a braces text (table or preset), c being the first non-blank
// character after its "{": reads values[0], values[1], ... in turn until "}",
// skipping values beyond the last one. Returns how many values were read
// whole; a malformed text leaves the stream bad or failed, and the count says
// how many were read before the fault.
int ReadValues(std::istream& is, char c, const std::vector<std::unique_ptr<MGProperty>>& values);

// "{ ", the n values at(0) .. at(n - 1) joined by ", ", " }".
void WriteValues(std::ostream& os, std::size_t n, const std::function<const MGProperty&(std::size_t)>& at);

}  // namespace proptext
