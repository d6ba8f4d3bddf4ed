/*
 * Turns numbers into the texts that editors show and converts between keys and frequencies. Both
 * formatters print ten significant digits first and then cut the string, so the cut itself never
 * rounds. The two conversions use a constant and its reciprocal, which must change together.
 */
#include "app/EditorValues.h"

#include <algorithm>
#include <cmath>

#include "platform/forms/NumText.h"

namespace {
// General notation with 10 significant digits, never with an exponent.
std::string General10(double v) { return plat::FloatToStr(v, 10, false); }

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
    // Key -1 gives octave -1 and note 11, so "b-1"; the floored octave keeps the index within 0 to
    // 11.
    int note = key - octave * 12;
    return std::string(names[note]) + std::to_string(octave);
}

double NoteToFrequency(int key) { return std::pow(2.0, key / 12.0 + 3.0) * kTuning; }

int FrequencyToNote(double frequency) {
    // The negated test also turns NaN away, which a plain "frequency <= 0" would let through.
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
