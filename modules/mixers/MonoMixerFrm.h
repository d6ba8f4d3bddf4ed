#pragma once
// TMonoMixerForm: the editor of every mono mixer, a master knob and one gain
// knob per channel, labelled "1" .. "N".
#include "app/ContraptionForm.h"

class KWDWKnob;

class TMonoMixerForm : public TContraptionForm {
public:
    TMonoMixerForm(TComponent* owner, SWContraption* contraption);

    TLabel* Label2 = nullptr;
    TLabel* Label1 = nullptr;
    KWDWKnob* MasterKnob = nullptr;
    KWDWKnob* Knob1 = nullptr;
    // One per channel; element 0 is Knob1.
    std::vector<KWDWKnob*> GainKnobs;
};
