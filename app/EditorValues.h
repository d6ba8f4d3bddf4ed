#pragma once
// Value texts and note arithmetic for module editors: frequencies with two
// decimals, seconds, MIDI note names, and conversions between MIDI keys and
// frequencies. Texts always use '.'.
#include <string>

// The value in general notation with 10 significant digits, cut (not
// rounded) to `decimals` digits after the point; a value without a fraction
// gets ".00". Never in exponent form.
std::string FormatDecimals(double value, int decimals);
// Seconds with two digits after the point (cut) and " (sec)".
std::string FormatSeconds(double seconds);
// "c5" for key 60: the note's name and the octave (key div 12).
std::string NoteName(int key);
// 2^(key / 12 + 3) x 1.021975 Hz (key 69 is 440.00006 Hz).
double NoteToFrequency(int key);
// The nearest key (rounded at the quarter tone); 0 for a frequency that is
// not above 0.
int FrequencyToNote(double frequency);
// As FrequencyToNote; exact tells whether the key's own frequency lies
// within 0.05 % of the frequency.
int FrequencyToNoteExact(double frequency, bool& exact);
