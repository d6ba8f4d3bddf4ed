/*
 * Builds one row of controls per comb and keeps the row's slider, number and note in step with
 * that comb's frequency property. Slider moves reach the property through a binding, whose group
 * handler then redraws number and note. Typed numbers and picked notes write the property directly
 * and bring the row's other controls up to date themselves. The showing_ flag tells text the
 * editor writes from text the user types.
 */
#include "modules/combs/Combs5Frm.h"

#include <string>

#include "app/EditorValues.h"
#include "app/PianoNotesFrm.h"
#include "controls/KWDWSlider.h"
#include "core/patch/SWContraption.h"
#include "modules/common/EditorParts.h"
#include "platform/forms/Exceptions.h"
#include "platform/forms/NumText.h"
#include "platform/forms/StdCtrls.h"

namespace {

// Row k starts at 73 + 24k, so the fifth row's top is 169 and its 20 pixel sliders end at 189,
// inside the client height of 193.
constexpr int kFirstRowTop = 73;
constexpr int kRowStep = 24;

}  // namespace

TCombs5Form::TCombs5Form(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption), processor_(static_cast<SW5Combs*>(contraption->GetProcessor())) {
    using editorparts::AddSlider;
    SetName("Combs5Form");
    SetClientWidth(532);
    SetClientHeight(193);

    Label1 = editorparts::AddLabel(*this, "Label1", "Master Gain:", 8, 25);
    InputGainSlider = AddSlider(*this, "InputGainSlider", Bounds(80, 22, 200, 20), 0.0, 1.0);
    Bevel1 = editorparts::Add<TBevel>(*this, "Bevel1", 0, 49, 532, 2);
    Bevel1->SetShape(bsTopLine);
    Label2 = editorparts::AddLabel(*this, "Label2", "Frequency:", 24, 55);
    Label3 = editorparts::AddLabel(*this, "Label3", "Reverb time:", 258, 55);
    Label4 = editorparts::AddLabel(*this, "Label4", "Gain:", 394, 55);

    BindSlider(InputGainSlider, "InputGain", 0);
    for (int k = 0; k < kRows; ++k) {
        const int top = kFirstRowTop + k * kRowStep;
        const std::string n = std::to_string(k + 1);
        RowLabel[k] = editorparts::AddLabel(*this, "RowLabel" + n, n, 8, top + 3);

        // These limits are also the ones FrequencyEditChange accepts for typed numbers.
        FrequencySlider[k] = AddSlider(*this, "Frequency" + n + "Slider", Bounds(24, top, 140, 20), 16.0, 2000.0);
        FrequencySlider[k]->SetScale(scLogarithmic);

        FrequencyEdit[k] = editorparts::Add<TEdit>(*this, "Frequency" + n + "Edit", 168, top, 51, 21);
        FrequencyEdit[k]->OnChange = [this, k](TObject*) { FrequencyEditChange(k); };

        NotePanel[k] = editorparts::AddSunkenPanel(*this, "Note" + n + "Panel", 222, top, 31, 21);
        NotePanel[k]->OnMouseUp = [this, k](TObject*, TMouseButton, TShiftState, int x, int y) {
            NotePanelMouseUp(k, x, y);
        };

        ReverbSlider[k] = AddSlider(*this, "Reverb" + n + "Slider", Bounds(258, top, 130, 20), 0.02, 10.0);
        GainSlider[k] = AddSlider(*this, "Gain" + n + "Slider", Bounds(394, top, 130, 20), 0.0, 1.5);

        // Group k + 1 ties this slider to the handler below, so comb 0 uses group 1; group 0 is
        // left to the sliders that need no redrawing.
        BindSlider(FrequencySlider[k], "Frequency_" + std::to_string(k), k + 1);
        AddGroupHandler([this, k](TContraptionForm*) { FrequencyChanged(k); }, k + 1);
        BindSlider(ReverbSlider[k], "ReverbTime_" + std::to_string(k), 0);
        BindSlider(GainSlider[k], "Gain_" + std::to_string(k), 0);
    }
}

void TCombs5Form::ShowFrequency(int k, double hz) {
    // Writing the text raises the edit's OnChange, which must not take the cut text back
    // into the property.
    showing_ = true;
    // 261.6256 is shown as 261.63, while the property keeps the full value.
    FrequencyEdit[k]->SetText(FormatDecimals(hz, 2));
    showing_ = false;
    FrequencyEdit[k]->Font().SetColor(clWindowText);
}

void TCombs5Form::ShowNote(int k, double hz) {
    bool exact = false;
    const int key = FrequencyToNoteExact(hz, exact);
    NotePanel[k]->SetCaption(NoteName(key));
    NotePanel[k]->Font().SetColor(exact ? clWindowText : clGrayText);
}

void TCombs5Form::FrequencyChanged(int k) {
    const double hz = processor_->frequency[k].GetValue();
    ShowFrequency(k, hz);
    ShowNote(k, hz);
}

void TCombs5Form::FrequencyEditChange(int k) {
    if (showing_) return;
    const std::string text = FrequencyEdit[k]->Text();
    // An emptied edit is a stage of typing, not an error; the property keeps its last value.
    if (text.empty()) return;
    const std::optional<double> number = plat::ParseDecimal(text);
    // Thrown before anything is written, so property, slider and note keep their last values.
    if (!number) throw EConvertError("'" + text + "' is not a valid floating point value");
    const double hz = *number;
    KWDWSlider* slider = FrequencySlider[k];
    // Typing 440 passes through 4, which is below 16: grey marks it as not taken, and the comb
    // keeps its old frequency until 44 arrives.
    if (hz < slider->Min() || hz > slider->Max()) {
        FrequencyEdit[k]->Font().SetColor(clGrayText);
        return;
    }
    processor_->frequency[k].SetValue(hz);
    FrequencyEdit[k]->Font().SetColor(clWindowText);
    slider->SetValue(hz);
    // Only the note is redrawn: ShowFrequency would rewrite the text with two decimals while the
    // user is still typing it.
    ShowNote(k, hz);
    ClearCurrentPreset();
}

void TCombs5Form::NotePanelMouseUp(int k, int x, int y) {
    const TPoint at = NotePanel[k]->ClientToScreen({x, y});
    const int key = ShowNotePicker(at.x, at.y, FrequencyToNote(processor_->frequency[k].GetValue()), 12, 84);
    // A negative key means no note was picked; property and preset stay as they were.
    if (key < 0) return;
    // The slider's binding hears nothing of a value set from here: the property is written
    // directly, with the exact frequency of the key.
    const double hz = NoteToFrequency(key);
    processor_->frequency[k].SetValue(hz);
    FrequencySlider[k]->SetValue(hz);
    ShowFrequency(k, hz);
    ShowNote(k, hz);
    ClearCurrentPreset();
}
