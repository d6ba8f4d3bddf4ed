#pragma once
// TCrossfaderForm: the crossfader's editor, the fader between a trim knob per
// source, and the master knob.
#include "app/ContraptionForm.h"

class KWDWKnob;
class KWDWSlider;

class TCrossfaderForm : public TContraptionForm {
public:
    TCrossfaderForm(TComponent* owner, SWContraption* contraption);

    TLabel* Label3 = nullptr;
    TLabel* Label1 = nullptr;
    TLabel* Label2 = nullptr;
    KWDWKnob* MasterKnob = nullptr;
    KWDWKnob* Knob1 = nullptr;
    KWDWSlider* Fader = nullptr;
    KWDWKnob* Knob2 = nullptr;
};
