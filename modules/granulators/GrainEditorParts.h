#pragma once
// What the two granulators' editors share: the quantize grid choices of their combo boxes,
// and their columns of vertical sliders with a caption above each.
#include "controls/KWDWSlider.h"
#include "controls/KWRangeSlider.h"

class KWNumberEdit;
class TComboBox;
class TContraptionForm;
class TLabel;

namespace grainform {

// The grids a granulator's clock ticks can be: "[none]" (0), "1" (96), "1/2" (48), "1/2t" (32),
// ... "1/32t" (2).
void FillQuantizeChoices(TComboBox& box);
// Selects the item of these clocks; any other value leaves the selection as it is.
void ShowQuantizeChoice(TComboBox& box, int clocks);
// The clocks of the selected item; -1 while none is selected.
int ChosenQuantizeClocks(const TComboBox& box);

// The height of every slider of a column.
constexpr int kColumnHeight = 111;

// A vertical range slider of the given bounds, its caption 14 pixels above it.
KWRangeSlider* AddRangeColumn(TContraptionForm& editor, const char* name, int left, int top, int width, double min,
                              double max, TLabel*& label, const char* labelName, const char* caption);
KWDWSlider* AddSliderColumn(TContraptionForm& editor, const char* name, int left, int top, int width, double min,
                            double max, TLabel*& label, const char* labelName, const char* caption);

// The row below the columns: "Max Grains:" beside its number edit (1 .. 20, whole numbers) at
// left 162, and the quantize grid's drop-down list at left 205, filled with the choices.
void AddGrainRow(TContraptionForm& editor, int top, TLabel*& label, const char* labelName,
                 KWNumberEdit*& maxGrains, TComboBox*& quantize);

// The transposition slider: 0.25 .. 4 in octaves, a tick every half, none at the ends.
void SetUpPitchSlider(KWRangeSlider& slider);
// The skew slider: 0.05 .. 0.95, manual ticks, none at the ends.
void SetUpSkewSlider(KWRangeSlider& slider);
// Their manual ticks: unison, and the symmetric skew.
void AddCentreTicks(KWRangeSlider& pitch, KWRangeSlider& skew);

}  // namespace grainform
