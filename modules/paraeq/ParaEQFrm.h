#pragma once
// The editor of both parametric equalisers: a knob for each band's frequency, bandwidth and
// gain, the high shelf at the top and the low shelf at the bottom.
#include "app/ContraptionForm.h"

class KWDWKnob;
class TLabel;

class TParaEQForm : public TContraptionForm {
public:
    TParaEQForm(TComponent* owner, SWContraption* contraption);

    TLabel* Label1;  // "Hi:"
    TLabel* Label2;  // "Cf"
    KWDWKnob* hsCFKnob;
    TLabel* Label3;  // "Gain"
    KWDWKnob* hsGainKnob;
    TLabel* Label7;  // "Mid1:"
    TLabel* Label4;  // "Cf"
    KWDWKnob* bp1CFKnob;
    TLabel* Label5;  // "Bw"
    KWDWKnob* bp1BWKnob;
    TLabel* Label6;  // "Gain"
    KWDWKnob* bp1GainKnob;
    TLabel* Label14;  // "Mid2:"
    TLabel* Label11;  // "Cf"
    KWDWKnob* bp2CFKnob;
    TLabel* Label12;  // "Bw"
    KWDWKnob* bp2BWKnob;
    TLabel* Label13;  // "Gain"
    KWDWKnob* bp2GainKnob;
    TLabel* Label10;  // "Low:"
    TLabel* Label8;  // "Cf"
    KWDWKnob* lsCFKnob;
    TLabel* Label9;  // "Gain"
    KWDWKnob* lsGainKnob;
};
