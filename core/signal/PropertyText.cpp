/*
 * Turns characters from a stream into numbers, quoted texts and brace lists, and formats values
 * back into the same syntax. A number is first gathered as a token, one character at a time, and
 * then converted as a whole. Failures are passed on in the stream's state bits, which callers test
 * between steps. For a list, OpenBraces hands its look-ahead character to ReadValues, which puts
 * it back so that the property can read its value from the start.
 */
#include "core/signal/PropertyText.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

#include "core/signal/MGProperty.h"

namespace proptext {

namespace {

// Compared as an int before the cast to char, so a byte of 0xFF is not taken for the end.
constexpr int kEnd = std::char_traits<char>::eof();

bool IsDigit(int ch) { return ch >= '0' && ch <= '9'; }

// Moves the current character into token and looks at the next one.
int Take(std::istream& is, std::string& token, int ch) {
    token.push_back(static_cast<char>(ch));
    is.get();
    // Peeking at the end sets eofbit but not failbit, so a number that ends the input still counts
    // as read.
    return is.peek();
}

int TakeDigits(std::istream& is, std::string& token, int ch, int& count) {
    while (IsDigit(ch)) {
        ch = Take(is, token, ch);
        ++count;
    }
    return ch;
}

// The longest token of a number's syntax: sign, digits and, for reals, a
// fraction and an exponent. A leading '+' is dropped (from_chars refuses it).
// Empty when the input holds no number there.
std::string NumberToken(std::istream& is, bool real) {
    std::string token;
    SkipBlanks(is);
    if (!is) return token;
    int ch = is.peek();
    // One sign at most: after the '+' of "+-5" the '-' is no digit, so the token comes out empty.
    if (ch == '+') {
        is.get();
        ch = is.peek();
    } else if (ch == '-') {
        ch = Take(is, token, ch);
    }
    int digits = 0;
    ch = TakeDigits(is, token, ch, digits);
    // An integer stops here: of "1.5" it takes 1 and leaves ".5" in the stream.
    if (real) {
        // digits counts both sides of the point, so "5." and ".5" are numbers and "." alone is
        // not.
        if (ch == '.') ch = TakeDigits(is, token, Take(is, token, ch), digits);
        if (digits > 0 && (ch == 'e' || ch == 'E')) {
            ch = Take(is, token, ch);
            if (ch == '+' || ch == '-') ch = Take(is, token, ch);
            int exponentDigits = 0;
            TakeDigits(is, token, ch, exponentDigits);
            if (exponentDigits == 0) digits = 0;  // "1e" is no number
        }
    }
    // The characters taken stay consumed; a refused number cannot be read again from the stream.
    if (digits == 0) token.clear();
    return token;
}

// The whole token as a number: std::errc() and the value set, or why not (a token that is
// not all number is invalid_argument; the value then stays).
template <typename T, typename... Format>
std::errc ParseWhole(const std::string& token, T& value, Format... format) {
    if (token.empty()) return std::errc::invalid_argument;
    const char* end = token.data() + token.size();
    T parsed{};
    const auto [ptr, ec] = std::from_chars(token.data(), end, parsed, format...);
    if (ec != std::errc()) return ec;
    if (ptr != end) return std::errc::invalid_argument;
    value = parsed;
    return ec;
}

// format is empty for integers, because from_chars takes a base in that place for them and a
// chars_format for reals.
template <typename T, typename... Format>
bool ReadNumber(std::istream& is, T& value, bool real, Format... format) {
    if (ParseWhole(NumberToken(is, real), value, format...) == std::errc()) return true;
    is.setstate(std::ios::failbit);
    return false;
}

}  // namespace

void SkipBlanks(std::istream& is) {
    while (is && IsBlank(is.peek())) is.get();
}

bool GetNonBlank(std::istream& is, char& c) {
    SkipBlanks(is);
    const int ch = is.get();
    if (ch == kEnd) {
        is.setstate(std::ios::failbit);
        return false;
    }
    c = static_cast<char>(ch);
    return true;
}

bool SkipPastClose(std::istream& is) {
    for (;;) {
        int ch = is.get();
        if (ch == kEnd) break;
        if (ch == '}') return true;
        if (ch != '"') continue;
        do {
            ch = is.get();
            // The character after a backslash is consumed and replaced by 0, so in "a\"}" the
            // escaped quote does not end the text and the brace is still skipped as part of it.
            if (ch == '\\') ch = is.get() == kEnd ? kEnd : 0;
        } while (ch != kEnd && ch != '"');
        if (ch == kEnd) break;
    }
    is.setstate(std::ios::failbit);
    return false;
}

bool ReadInt(std::istream& is, std::int32_t& value) { return ReadNumber(is, value, false); }

bool ReadDouble(std::istream& is, double& value) {
    return ReadNumber(is, value, true, std::chars_format::general);
}

bool ReadFloat(std::istream& is, float& value) {
    return ReadNumber(is, value, true, std::chars_format::general);
}

bool ReadFloatValue(std::istream& is, double& value) {
    // The token is kept because the stream has already moved past it, and a number such as 1e39
    // needs a second parse as a double.
    const std::string token = NumberToken(is, true);
    // Parsed straight to float: going through a double would round twice and could land on the
    // neighbouring float.
    float single = 0.0f;
    const std::errc ec = ParseWhole(token, single, std::chars_format::general);
    if (ec == std::errc()) {
        value = single;
        return true;
    }
    // Beyond the float's range: the double as written.
    if (ec == std::errc::result_out_of_range && ParseWhole(token, value, std::chars_format::general) == std::errc())
        return true;
    is.setstate(std::ios::failbit);
    return false;
}

bool ReadQuoted(std::istream& is, std::string& value) {
    char c;
    if (!GetNonBlank(is, c)) return false;
    if (c != '"') {
        is.setstate(std::ios::badbit);
        return false;
    }
    std::string text;
    for (;;) {
        int ch = is.get();
        if (ch == '\\') ch = is.get();  // the escaped character is taken as it stands
        else if (ch == '"') break;
        // This also catches a backslash at the very end, since ch then holds the result of the
        // second read.
        if (ch == kEnd) {
            is.setstate(std::ios::failbit);
            return false;
        }
        text.push_back(static_cast<char>(ch));
    }
    value = std::move(text);
    return true;
}

std::string FormatDouble(double value) {
    char buf[64];
    // Six digits can lose precision: 1234567 becomes 1.23457e+06.
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 6);
    return std::string(buf, ec == std::errc() ? end : buf);
}

std::string FormatShortestFloat(double value) {
    // Tested before the cast, because converting a double beyond the float's range is undefined.
    if (!std::isfinite(value) || std::fabs(value) > double(std::numeric_limits<float>::max()))
        return FormatDouble(value);
    const float f = static_cast<float>(value);
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
    if (ec != std::errc()) return {};
    // The plain form writes a whole float of 1e9 or more with every digit
    // (1000000192); the exponent form keeps it to the digits it needs.
    if (std::fabs(f) >= 1e9f && std::find(buf, end, 'e') == end) {
        // Overwrites the plain form in the same buffer: 1000000192 becomes 1.0000002e+09.
        auto [sci, sciEc] = std::to_chars(buf, buf + sizeof buf, f, std::chars_format::scientific);
        end = sciEc == std::errc() ? sci : buf;
    }
    return std::string(buf, end);
}

std::string FormatFixed(double value, int decimals) {
    // The largest double printed in full has 309 integer digits.
    char buf[std::numeric_limits<double>::max_exponent10 + 64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, decimals);
    // Too many decimals for the buffer give an empty text, not a cut one. Beside the 309 digits,
    // sign and point of the largest negative double, 61 decimals fit.
    return std::string(buf, ec == std::errc() ? end : buf);
}

std::string FormatInt(long long value) {
    // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
    // of room and ec is not tested.
    char buf[24];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, end);
}

std::string Quote(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 2);
    out.push_back('"');
    for (char ch : text) {
        // These two are enough for ReadQuoted to restore the text, since it takes other
        // characters, line ends included, as they stand.
        if (ch == '\\' || ch == '"') out.push_back('\\');
        out.push_back(ch);
    }
    out.push_back('"');
    return out;
}

void Put(std::ostream& os, std::string_view text) {
    os.write(text.data(), static_cast<std::streamsize>(text.size()));
}

bool OpenBraces(std::istream& is, char& c) {
    if (!GetNonBlank(is, c)) return false;
    if (c != '{') {
        is.setstate(std::ios::badbit);
        return false;
    }
    return GetNonBlank(is, c);
}

int ReadValues(std::istream& is, char c, const std::vector<std::unique_ptr<MGProperty>>& values) {
    int read = 0;
    while (c != '}') {
        // c has already been extracted, but Read needs the value's first character. SkipPastClose
        // needs it too: without its opening quote, a text holding a '}' would end the skip early.
        is.putback(c);
        if (static_cast<std::size_t>(read) == values.size()) {  // extra values are ignored
            SkipPastClose(is);
            break;
        }
        values[static_cast<std::size_t>(read)]->Read(is);
        if (!is) break;
        ++read;
        if (!GetNonBlank(is, c)) break;
        // After a comma c is the next value's first character. A '}' there ends the loop, so "{ 1,
        // }" is accepted as one value.
        if (c == ',') {
            if (!GetNonBlank(is, c)) break;
        } else if (c != '}') {
            is.setstate(std::ios::badbit);
            break;
        }
    }
    return read;
}

void WriteValues(std::ostream& os, std::size_t n, const std::function<const MGProperty&(std::size_t)>& at) {
    Put(os, "{ ");
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0) Put(os, ", ");
        at(i).Write(os);
    }
    // With n = 0 this leaves two blanks between the braces, which OpenBraces and ReadValues take
    // back as an empty list.
    Put(os, " }");
}

}  // namespace proptext
