#pragma once
// The number edit's arithmetic: the automatic step, stepping on the step
// grid, the text of a value, parsing typed text and the key filter. No Qt.
#include <string>

namespace kw {

struct AutoStepResult {
    double step;
    int decimals;  // shown with the automatic step: one more than the step needs
};
// (Max - Min) / 140 rounded up to 1, 2 or 5 times a power of ten. A range
// that is empty, reversed or not finite gives step 1 with one decimal.
AutoStepResult AutoStep(double min, double max);

// Decimals shown with a fixed increment: 1 for a whole number, else at
// least the increment's own digits.
int IncrementDecimals(double increment);

// The nearest multiple of grid (> 0); a remainder of exactly half rounds
// toward zero.
double RoundToGrid(double v, double grid);

// The value after `steps` steps of `step` (a tenth of it when fine), put on
// the grid of the step taken and held within Min..Max.
double SteppedValue(double value, double min, double max, int steps, bool fine, double step, bool integersOnly);

// The text of a value: with integersOnly the shortest exact form, else
// "%0.*f" with the decimals, or the shortest form when that is longer.
std::string ValueText(double value, bool integersOnly, int decimals);

enum class EditStatus : unsigned char { Accepted = 0, NotANumber = 1, BelowMin = 2, AboveMax = 3 };
struct ParseOutcome {
    EditStatus status;
    double value;  // held within Min..Max; meaningless when NotANumber
};
ParseOutcome ParseEditText(const std::string& text, double min, double max);

// Whether a typed character may enter the field. Control characters always
// pass (Backspace, and the copy, paste, cut, undo and select-all keys).
bool AcceptChar(char c, bool integersOnly, double min);

}  // namespace kw
