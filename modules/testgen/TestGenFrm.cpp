#include "modules/testgen/TestGenFrm.h"

#include "controls/KWDWKnob.h"
#include "controls/KWNumberEdit.h"
#include "core/patch/SWContraption.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Labels.h"

TTestGenForm::TTestGenForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption),
      processor_(static_cast<SWTestSignalGenerator*>(contraption->GetProcessor())) {
    SetName("TestGenForm");
    SetCaption("Test Signal Generator");
    SetClientWidth(182);
    SetClientHeight(73);

    SineRadioButton = new TRadioButton(this);
    SineRadioButton->SetName("SineRadioButton");
    SineRadioButton->SetParent(this);
    SineRadioButton->SetBounds(2, 20, 49, 25);
    SineRadioButton->SetCaption("Sine");
    SineRadioButton->SetChecked(true);
    SineRadioButton->OnClick = [this](TObject*) { SineRadioButtonClick(); };

    NoiseRadioButton = new TRadioButton(this);
    NoiseRadioButton->SetName("NoiseRadioButton");
    NoiseRadioButton->SetParent(this);
    NoiseRadioButton->SetBounds(2, 50, 49, 19);
    NoiseRadioButton->SetCaption("Noise");
    NoiseRadioButton->OnClick = [this](TObject*) { SineRadioButtonClick(); };

    FrequencyEdit = new KWNumberEdit(this);
    FrequencyEdit->SetName("FrequencyEdit");
    FrequencyEdit->SetParent(this);
    // Six pixels wider than laid out, so that "20000.0" shows whole.
    FrequencyEdit->SetBounds(45, 22, 72, 21);
    FrequencyEdit->SetMax(20000);
    FrequencyEdit->SetMin(10);
    FrequencyEdit->SetIncrement(1);

    Label2 = new TLabel(this);
    Label2->SetName("Label2");
    Label2->SetParent(this);
    Label2->SetLeft(113);
    Label2->SetTop(25);
    Label2->SetCaption("(Hz)");

    VolumeKnob = new KWDWKnob(this);
    VolumeKnob->SetName("VolumeKnob");
    VolumeKnob->SetParent(this);
    VolumeKnob->SetBounds(140, 35, 35, 35);
    VolumeKnob->SetMax(1.0);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(this);
    Label1->SetAutoSize(false);
    Label1->SetAlignment(taCenter);
    Label1->SetBounds(137, 21, 40, 13);
    Label1->SetCaption("Volume");

    BindKnob(VolumeKnob, "Amplitude", 0);
    BindNumberEdit(FrequencyEdit, "Frequency", 0);
    BindNotifyEvent([this](int index) { WaveformChanged(index); }, "Waveform", 0);
}

void TTestGenForm::SineRadioButtonClick() {
    processor_->waveform.SetValue(SineRadioButton->Checked() ? 1 : 0);
    ClearCurrentPreset();
}

void TTestGenForm::WaveformChanged(int) {
    const int w = processor_->waveform.GetValue();
    SineRadioButton->SetChecked(w == 1);
    NoiseRadioButton->SetChecked(w == 0);
}
