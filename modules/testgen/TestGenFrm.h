#pragma once
// The test generator's editor: sine or noise, the frequency and the volume.
#include "app/ContraptionForm.h"

class KWDWKnob;
class KWNumberEdit;
class SWTestSignalGenerator;
class TLabel;
class TRadioButton;

class TTestGenForm : public TContraptionForm {
public:
    TTestGenForm(TComponent* owner, SWContraption* contraption);

    TRadioButton* SineRadioButton;
    TRadioButton* NoiseRadioButton;
    KWNumberEdit* FrequencyEdit;
    TLabel* Label2;  // "(Hz)"
    KWDWKnob* VolumeKnob;
    TLabel* Label1;  // "Volume"

private:
    // Either radio button clicked: the waveform follows the sine button.
    void SineRadioButtonClick();
    // Shows "Waveform": exactly one button checked for 1 and 0, none for
    // any other value.
    void WaveformChanged(int propertyIndex);

    SWTestSignalGenerator* processor_;
};
