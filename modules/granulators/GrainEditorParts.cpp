/*
 * Supplies the controls that both granulator editors are built from, and translates between
 * quantize grids and clock ticks. One table drives the combo box: its order fills the items, so an
 * item's position is also its index in the table, and lookups in both directions rely on that. The
 * column builders share one template and hand the label back through a reference, while the slider
 * is the return value.
 */
#include "modules/granulators/GrainEditorParts.h"

#include <array>

#include "controls/KWNumberEdit.h"
#include "modules/common/EditorParts.h"
#include "platform/forms/ComboBox.h"

namespace grainform {

namespace {

// One grid: the text shown in the combo box and its length in clock ticks.
struct QuantizeChoice {
    const char* text;
    int clocks;
};

// Lengths count 96 ticks to the whole note, so "1/4" is 96 / 4 = 24. The "t" entries are two
// thirds of the plain ones: "1/4t" is 24 * 2 / 3 = 16. Reordering the rows changes the items and
// the lookups together.
const std::array<QuantizeChoice, 12>& QuantizeChoices() {
    static const std::array<QuantizeChoice, 12> choices{{{"[none]", 0},
                                                         {"1", 96},
                                                         {"1/2", 48},
                                                         {"1/2t", 32},
                                                         {"1/4", 24},
                                                         {"1/4t", 16},
                                                         {"1/8", 12},
                                                         {"1/8t", 8},
                                                         {"1/16", 6},
                                                         {"1/16t", 4},
                                                         {"1/32", 3},
                                                         {"1/32t", 2}}};
    return choices;
}

// Searches for an exact match: 96 gives index 1, while 5 matches nothing and gives -1. The tick
// counts in the table all differ, so at most one row fits.
int QuantizeChoiceOf(int clocks) {
    const auto& choices = QuantizeChoices();
    for (size_t i = 0; i < choices.size(); ++i)
        if (choices[i].clocks == clocks) return static_cast<int>(i);
    return -1;
}

}  // namespace

void FillQuantizeChoices(TComboBox& box) {
    // Emptying the box first keeps item positions equal to table indices even when it is filled
    // again.
    box.ClearItems();
    for (const QuantizeChoice& c : QuantizeChoices()) box.AddItem(c.text);
}

// An unknown length is not rounded to the nearest grid, so the box may go on showing an earlier
// choice.
void ShowQuantizeChoice(TComboBox& box, int clocks) {
    const int i = QuantizeChoiceOf(clocks);
    if (i >= 0) box.SetItemIndex(i);
}

// The range check covers both no selection and an index past the table. The result -1 cannot be
// confused with "[none]", whose clocks are 0.
int ChosenQuantizeClocks(const TComboBox& box) {
    const int i = box.ItemIndex();
    return i >= 0 && i < static_cast<int>(QuantizeChoices().size()) ? QuantizeChoices()[size_t(i)].clocks : -1;
}

namespace {
// Slider is the one thing that differs between the two kinds of column, so both public functions
// forward here and keep the same geometry.
template <class Slider>
Slider* AddColumn(TContraptionForm& editor, const char* name, int left, int top, int width, double min, double max,
                  TLabel*& label, const char* labelName, const char* caption) {
    label = editorparts::AddLabel(editor, labelName, caption, left, top - 14);
    auto* s = editorparts::Add<Slider>(editor, name, left, top, width, kColumnHeight);
    s->SetMin(min);
    s->SetMax(max);
    return s;
}
}  // namespace

KWRangeSlider* AddRangeColumn(TContraptionForm& editor, const char* name, int left, int top, int width, double min,
                              double max, TLabel*& label, const char* labelName, const char* caption) {
    return AddColumn<KWRangeSlider>(editor, name, left, top, width, min, max, label, labelName, caption);
}

KWDWSlider* AddSliderColumn(TContraptionForm& editor, const char* name, int left, int top, int width, double min,
                            double max, TLabel*& label, const char* labelName, const char* caption) {
    return AddColumn<KWDWSlider>(editor, name, left, top, width, min, max, label, labelName, caption);
}

void AddGrainRow(TContraptionForm& editor, int top, TLabel*& label, const char* labelName,
                 KWNumberEdit*& maxGrains, TComboBox*& quantize) {
    label = editorparts::AddLabel(editor, labelName, "Max Grains:", 0, top + 3);
    label->SetLeft(158 - label->Width());  // beside its edit
    // Four pixels wider than laid out, so that "20" shows whole; the combo
    // box beside it moves along and is nine pixels wider for "[none]".
    maxGrains = editorparts::Add<KWNumberEdit>(editor, "MaxGrainsNumberEdit", 162, top, 44, 21);
    // Whole numbers before the first value is written, so that it shows as
    // one ("20", not "20.00").
    maxGrains->SetIncrement(1);
    maxGrains->SetAutoIncrement(false);
    // The range below allows at least one grain and at most 20, and starts at the maximum until a
    // binding supplies the stored value.
    maxGrains->SetIntegersOnly(true);
    maxGrains->SetMin(1);
    maxGrains->SetMax(20);
    maxGrains->SetValue(20);
    quantize = editorparts::Add<TComboBox>(editor, "QuantComboBox", 209, top, 58, 21);
    FillQuantizeChoices(*quantize);
}

void SetUpPitchSlider(KWRangeSlider& slider) {
    slider.SetMin(0.25);
    slider.SetMax(4.0);
    slider.SetFrequency(0.5);
    slider.SetTickStyle(tsManual);
    slider.SetEndTicks(false);
    // In octaves the range runs from -2 to +2, since 0.25 is two octaves down and 4.0 two up. That
    // puts the ratio 1.0 exactly in the middle.
    slider.SetScale(rscOctave);
}

// The scale is left as it is; the bounds lie evenly around 0.5, whose tick AddCentreTicks adds.
void SetUpSkewSlider(KWRangeSlider& slider) {
    slider.SetMin(0.05);
    slider.SetMax(0.95);
    slider.SetTickStyle(tsManual);
    slider.SetEndTicks(false);
}

void AddCentreTicks(KWRangeSlider& pitch, KWRangeSlider& skew) {
    pitch.AddTick(1.0);
    skew.AddTick(0.5);
}

}  // namespace grainform
