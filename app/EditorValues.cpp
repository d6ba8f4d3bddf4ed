#include "app/EditorValues.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace {
// General notation with 10 significant digits, trailing zeros dropped, but
// in fixed notation where the general form would use an exponent.
std::string General10(double v) {
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v < 0 ? "-INF" : "INF";
    if (v == 0) return "0";
    char buf[400];
    // The decimal exponent after rounding to 10 digits.
    auto sci = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 9);
    const char* e = std::find(buf, sci.ptr, 'e');
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), sci.ptr, exponent);
    int precision = std::max(0, 9 - exponent);
    auto fixed = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, precision);
    std::string s(buf, fixed.ptr);
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    return s;
}

std::string CutDecimals(const std::string& text, int decimals) {
    std::size_t point = text.find('.');
    if (point == std::string::npos) return text + ".00";
    return text.substr(0, point + 1 + static_cast<std::size_t>(std::max(0, decimals)));
}

constexpr double kTuning = 1.021975;
constexpr double kInverseTuning = 0.9784975170625504;  // 1 / 1.021975
}  // namespace

std::string FormatDecimals(double value, int decimals) { return CutDecimals(General10(value), decimals); }

std::string FormatSeconds(double seconds) { return CutDecimals(General10(seconds), 2) + " (sec)"; }

std::string NoteName(int key) {
    static const char* const names[12] = {"c", "c#", "d", "d#", "e", "f", "f#", "g", "g#", "a", "a#", "b"};
    // Floored, so that a key below 0 names the octave below.
    int octave = key >= 0 ? key / 12 : -((11 - key) / 12);
    int note = key - octave * 12;
    return std::string(names[note]) + std::to_string(octave);
}

double NoteToFrequency(int key) { return std::pow(2.0, key / 12.0 + 3.0) * kTuning; }

int FrequencyToNote(double frequency) {
    if (!(frequency > 0)) return 0;
    double k = 12.0 * (std::log2(frequency * kInverseTuning) - 3.0) + 0.5;
    // Truncated toward zero; held where an int reaches.
    return static_cast<int>(std::clamp(std::trunc(k), -1.0e6, 1.0e6));
}

int FrequencyToNoteExact(double frequency, bool& exact) {
    int key = FrequencyToNote(frequency);
    exact = std::abs(NoteToFrequency(key) - frequency) < 0.0005 * frequency;
    return key;
}
