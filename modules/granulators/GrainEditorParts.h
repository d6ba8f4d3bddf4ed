#pragma once
// What the two granulators' editors share: the quantize grid choices of their combo boxes,
// and their columns of vertical sliders with a caption above each.
#include <array>

#include "controls/KWDWSlider.h"
#include "controls/KWRangeSlider.h"

class TComboBox;
class TLabel;
class TWinControl;

namespace grainform {

struct QuantizeChoice {
    const char* text;
    int clocks;  // clock ticks of the grid; 0 none
};
// "[none]", "1", "1/2", "1/2t", ... "1/32t".
const std::array<QuantizeChoice, 12>& QuantizeChoices();
void FillQuantizeChoices(TComboBox& box);
// The item whose clocks these are; -1 for any other value.
int QuantizeChoiceOf(int clocks);

// The height of every slider of a column.
constexpr int kColumnHeight = 111;

// A vertical range slider of the given bounds, its caption 14 pixels above it.
KWRangeSlider* AddRangeColumn(TWinControl* form, const char* name, int left, int top, int width, double min,
                              double max, TLabel*& label, const char* labelName, const char* caption);
KWDWSlider* AddSliderColumn(TWinControl* form, const char* name, int left, int top, int width, double min,
                            double max, TLabel*& label, const char* labelName, const char* caption);

// The transposition slider: 0.25 .. 4 in octaves, a tick every half, none at the ends.
void SetUpPitchSlider(KWRangeSlider& slider);
// The skew slider: 0.05 .. 0.95, manual ticks, none at the ends.
void SetUpSkewSlider(KWRangeSlider& slider);
// Their manual ticks: unison, and the symmetric skew.
void AddCentreTicks(KWRangeSlider& pitch, KWRangeSlider& skew);

}  // namespace grainform
