#pragma once
// TStereoMixerForm: the editor of every stereo mixer, a master knob and one gain
// knob per channel, labelled by its inlets ("1 & 2", "3 & 4", ...).
#include "app/ContraptionForm.h"

class KWDWKnob;

class TStereoMixerForm : public TContraptionForm {
public:
    TStereoMixerForm(TComponent* owner, SWContraption* contraption);

    TLabel* Label2 = nullptr;
    TLabel* Label1 = nullptr;
    KWDWKnob* MasterKnob = nullptr;
    KWDWKnob* Knob1 = nullptr;
    // One per channel; element 0 is Knob1.
    std::vector<KWDWKnob*> GainKnobs;
};
