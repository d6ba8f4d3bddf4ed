/*
 * Builds the test generator's editor and ties its controls to the processor's properties. The knob
 * and the number field are bound by property name, while the two radio buttons work by hand: a
 * click writes the waveform property, and a change of that property comes back through
 * WaveformChanged to set the buttons.
 */
#include "modules/testgen/TestGenFrm.h"

#include "controls/KWDWKnob.h"
#include "controls/KWNumberEdit.h"
#include "core/patch/SWContraption.h"
#include "modules/common/EditorParts.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Labels.h"

using editorparts::Add;
using editorparts::AddFixedLabel;
using editorparts::AddKnob;
using editorparts::AddLabel;

// The cast is unchecked: the contraption must hold an SWTestSignalGenerator, as the one from
// TestGenMaker does.
TTestGenForm::TTestGenForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption),
      processor_(static_cast<SWTestSignalGenerator*>(contraption->GetProcessor())) {
    SetName("TestGenForm");
    SetCaption("Test Signal Generator");
    SetClientWidth(182);
    SetClientHeight(73);

    SineRadioButton = Add<TRadioButton>(*this, "SineRadioButton", 2, 20, 49, 25);
    SineRadioButton->SetCaption("Sine");
    SineRadioButton->SetChecked(true);
    SineRadioButton->OnClick = [this](TObject*) { SineRadioButtonClick(); };

    NoiseRadioButton = Add<TRadioButton>(*this, "NoiseRadioButton", 2, 50, 49, 19);
    NoiseRadioButton->SetCaption("Noise");
    NoiseRadioButton->OnClick = [this](TObject*) { SineRadioButtonClick(); };

    // Six pixels wider than laid out, so that "20000.0" shows whole.
    FrequencyEdit = Add<KWNumberEdit>(*this, "FrequencyEdit", 45, 22, 72, 21);
    // The same limits, 10 to 20000, to which the processor holds the frequency.
    FrequencyEdit->SetMax(20000);
    FrequencyEdit->SetMin(10);
    FrequencyEdit->SetIncrement(1);

    Label2 = AddLabel(*this, "Label2", "(Hz)", 113, 25);
    VolumeKnob = AddKnob(*this, "VolumeKnob", 140, 35, 1.0);
    Label1 = AddFixedLabel(*this, this, "Label1", "Volume", 137, 21, 40, taCenter);

    BindKnob(VolumeKnob, "Amplitude", 0);
    BindNumberEdit(FrequencyEdit, "Frequency", 0);
    BindNotifyEvent([this](int index) { WaveformChanged(index); }, "Waveform", 0);
}

void TTestGenForm::SineRadioButtonClick() {
    // Both buttons end up here, so only the sine button's state counts: checked writes 1,
    // otherwise 0.
    processor_->waveform.SetValue(SineRadioButton->Checked() ? 1 : 0);
    ClearCurrentPreset();
}

void TTestGenForm::WaveformChanged(int) {
    const int w = processor_->waveform.GetValue();
    // A value such as 2 leaves both buttons unchecked, although the processor plays noise for it.
    SineRadioButton->SetChecked(w == 1);
    NoiseRadioButton->SetChecked(w == 0);
}
