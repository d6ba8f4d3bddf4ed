#pragma once
// The ring modulator's editor: the carrier frequency, and ring or amplitude modulation.
#include "app/ContraptionForm.h"

class KWDWKnob;
class SWRingAM;
class TLabel;
class TRadioButton;

class TRingAMForm : public TContraptionForm {
public:
    TRingAMForm(TComponent* owner, SWContraption* contraption);

    TLabel* Label1;  // "Frequency"
    KWDWKnob* FrequencyKnob;
    TRadioButton* RingRadioButton;
    TRadioButton* AMRadioButton;

private:
    // The buttons write "AM" and leave the current preset as it is.
    void RingRadioButtonClick();
    void AMRadioButtonClick();
    // Shows "AM": its button checked when true, else the ring button.
    void AMChanged(int propertyIndex);

    SWRingAM* processor_;
};
