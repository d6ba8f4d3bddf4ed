#pragma once
// TPanPotMixerForm: the editor of every pan-pot mixer, a master knob and, per
// channel, a pan knob above its gain knob, labelled "1" .. "N".
#include "app/ContraptionForm.h"

class KWDWKnob;

class TPanPotMixerForm : public TContraptionForm {
public:
    TPanPotMixerForm(TComponent* owner, SWContraption* contraption);

    TLabel* Label2 = nullptr;
    TLabel* Label3 = nullptr;
    TLabel* Label4 = nullptr;
    TLabel* Label1 = nullptr;
    KWDWKnob* MasterKnob = nullptr;
    KWDWKnob* Knob2 = nullptr;  // gain of channel 0
    KWDWKnob* Knob1 = nullptr;  // pan of channel 0
    // One per channel; element 0 is Knob1 and Knob2.
    std::vector<KWDWKnob*> PanKnobs;
    std::vector<KWDWKnob*> GainKnobs;
};
