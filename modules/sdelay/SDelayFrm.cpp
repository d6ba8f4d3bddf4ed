/*
 * Builds the delay's editor and keeps its two time fields in step with the chosen units. Knobs and
 * number fields are bound to properties by name, but the units box is wired by hand. A choice in
 * the box converts both times and writes all three properties, while a change of "DelayUnits"
 * reported by the notify event updates only the box and the fields' ranges. Both paths read the
 * current units through UnitsShown.
 */
#include "modules/sdelay/SDelayFrm.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "controls/KWDWKnob.h"
#include "controls/KWNumberEdit.h"
#include "core/patch/SWContraption.h"
#include "modules/common/EditorParts.h"
#include "modules/sdelay/SWSDelay.h"
#include "platform/forms/ComboBox.h"

namespace {

// Whole, and within what the property holds.
int WholeTime(double t) { return static_cast<int>(std::clamp(std::trunc(t), double(INT_MIN), double(INT_MAX))); }

// Eleven pixels wider than laid out, so that "2000" shows whole; the right
// field, its label and the window move along.
KWNumberEdit* AddTimeEdit(TContraptionForm& editor, const char* name, int left) {
    auto* e = editorparts::Add<KWNumberEdit>(editor, name, left, 63, 56, 21);
    e->SetMin(20);
    e->SetMax(2000);
    e->SetIncrement(1);
    e->SetIntegersOnly(true);
    return e;
}

}  // namespace

TSDelayForm::TSDelayForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption), processor_(static_cast<SWSDelay*>(contraption->GetProcessor())) {
    using namespace editorparts;
    SetName("SDelayForm");
    SetCaption("SDelay");
    SetClientWidth(184);
    SetClientHeight(133);
    OnShow = [this](TObject*) { FormShow(); };

    Label1 = AddLabel(*this, "Label1", "Delay units:", 5, 23);
    UnitsComboBox = Add<TComboBox>(*this, "UnitsComboBox", 68, 20, 92, 21);  // two pixels wider: "Semiquavers"
    // The order matters: item indices are used directly as the values of SWSDelay's unit
    // constants.
    UnitsComboBox->SetItems({"Milliseconds", "Semiquavers"});
    UnitsComboBox->OnChange = [this](TObject*) { UnitsComboBoxChange(); };
    Label2 = AddLabel(*this, "Label2", "Delay times:", 5, 46);
    Label3 = AddLabel(*this, "Label3", "Left:", 5, 66);
    LeftDelayNumberEdit = AddTimeEdit(*this, "LeftDelayNumberEdit", 32);
    Label4 = AddLabel(*this, "Label4", "Right:", 94, 66);
    RightDelayNumberEdit = AddTimeEdit(*this, "RightDelayNumberEdit", 124);
    // The knobs a pixel lower than laid out, so that the tail of the 'y' in
    // "Wet/Dry mix" stays clear of the dial; the two keep level.
    Label5 = AddLabel(*this, "Label5", "Feedback", 12, 86);
    FeedbackKnob = AddKnob(*this, "FeedbackKnob", 20, 98, 1.0);
    Label6 = AddLabel(*this, "Label6", "Wet/Dry mix", 88, 86);
    WetDryMixKnob = AddKnob(*this, "WetDryMixKnob", 100, 98, 1.0);

    BindNotifyEvent([this](int index) { DelayUnitsChanged(index); }, "DelayUnits", 0);
    BindNumberEdit(LeftDelayNumberEdit, "LeftDelay", 0);
    BindNumberEdit(RightDelayNumberEdit, "RightDelay", 0);
    BindKnob(FeedbackKnob, "Feedback", 0);
    BindKnob(WetDryMixKnob, "WetDryMix", 0);
}

int TSDelayForm::UnitsShown() const {
    // A stored value other than kSemiquavers counts as milliseconds, so the box has an item to
    // show whatever the property holds.
    return processor_->delayUnits.GetValue() == SWSDelay::kSemiquavers ? SWSDelay::kSemiquavers
                                                                         : SWSDelay::kMilliseconds;
}

void TSDelayForm::ShowUnits(int units) {
    UnitsComboBox->SetItemIndex(units);
    const bool semiquavers = units == SWSDelay::kSemiquavers;
    for (KWNumberEdit* e : {LeftDelayNumberEdit, RightDelayNumberEdit}) {
        e->SetMin(semiquavers ? 1 : 20);
        e->SetMax(semiquavers ? 32 : 2000);
    }
}

void TSDelayForm::FormShow() { UnitsComboBox->SetItemIndex(UnitsShown()); }

void TSDelayForm::DelayUnitsChanged(int) { ShowUnits(UnitsShown()); }

void TSDelayForm::UnitsComboBoxChange() {
    const int chosen = UnitsComboBox->ItemIndex();
    // A negative index means no item is chosen. Choosing the current units again must do nothing,
    // or the times would be converted twice.
    if (chosen < 0 || chosen == UnitsShown()) return;
    SWSDelay& p = *processor_;
    const double q = p.SemiquaverMs();
    if (chosen == SWSDelay::kMilliseconds) {
        // Units go first here and last in the other branch, so that between the writes a small
        // count is paired with milliseconds: 4 is briefly 4 ms, whereas 500 would briefly be 500
        // semiquavers.
        p.delayUnits.SetValue(SWSDelay::kMilliseconds);
        p.leftDelay.SetValue(WholeTime(p.leftDelay.GetValue() * q));
        p.rightDelay.SetValue(WholeTime(p.rightDelay.GetValue() * q));
    } else {
        // Adding 1 makes up for the fraction cut off on the way to milliseconds. With q =
        // 117.1875, 4 semiquavers become 468 ms; 469 / q is just over 4 and gives 4 again, where
        // 468 / q would give 3. Times too short for one semiquaver are raised to 1.
        p.leftDelay.SetValue(std::max(1, WholeTime((p.leftDelay.GetValue() + 1.0) / q)));
        p.rightDelay.SetValue(std::max(1, WholeTime((p.rightDelay.GetValue() + 1.0) / q)));
        p.delayUnits.SetValue(SWSDelay::kSemiquavers);
    }
    // The ranges change before the values are shown, as 500 lies outside 1 to 32 and 4 lies
    // outside 20 to 2000.
    ShowUnits(chosen);
    LeftDelayNumberEdit->SetValue(p.leftDelay.GetValue());
    RightDelayNumberEdit->SetValue(p.rightDelay.GetValue());
}
