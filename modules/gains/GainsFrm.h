#pragma once
// TGainForm: the editor of the four gains, one knob.
#include "app/ContraptionForm.h"

class KWDWKnob;

class TGainForm : public TContraptionForm {
public:
    TGainForm(TComponent* owner, SWContraption* contraption);

    TLabel* Label2 = nullptr;
    KWDWKnob* GainKnob = nullptr;
};
