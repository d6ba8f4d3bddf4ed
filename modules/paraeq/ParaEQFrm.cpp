#include "modules/paraeq/ParaEQFrm.h"

#include "controls/KWDWKnob.h"
#include "modules/common/SWEditorParts.h"

namespace {

KWDWKnob* Knob(TParaEQForm* f, const char* name, int left, int top, KWDWKnobScale scale) {
    auto* k = sweditor::Place<KWDWKnob>(f, f, name, left, top, 35, 35);
    k->SetFrequency(1.0);
    k->SetScale(scale);
    return k;
}

}  // namespace

TParaEQForm::TParaEQForm(TComponent* owner, SWContraption* contraption) : TContraptionForm(owner, contraption) {
    using sweditor::NewLabel;
    SetName("ParaEQForm");
    SetCaption("ParaEQ");
    SetClientWidth(182);
    SetClientHeight(183);

    Label1 = NewLabel(this, this, "Label1", 3, 42, "Hi:");
    Label2 = NewLabel(this, this, "Label2", 64, 21, "Cf");
    Label2->SetAlignment(taRightJustify);
    hsCFKnob = Knob(this, "hsCFKnob", 87, 25, ksLogarithmic);
    Label3 = NewLabel(this, this, "Label3", 122, 21, "Gain");
    hsGainKnob = Knob(this, "hsGainKnob", 145, 24, ksLinear);

    Label7 = NewLabel(this, this, "Label7", 3, 79, "Mid1:");
    Label4 = NewLabel(this, this, "Label4", 22, 61, "Cf");
    bp1CFKnob = Knob(this, "bp1CFKnob", 35, 65, ksLogarithmic);
    Label5 = NewLabel(this, this, "Label5", 64, 60, "Bw");
    bp1BWKnob = Knob(this, "bp1BWKnob", 85, 65, ksLogarithmic);
    Label6 = NewLabel(this, this, "Label6", 122, 61, "Gain");
    bp1GainKnob = Knob(this, "bp1GainKnob", 145, 65, ksLinear);

    Label14 = NewLabel(this, this, "Label14", 3, 120, "Mid2:");
    Label11 = NewLabel(this, this, "Label11", 22, 102, "Cf");
    bp2CFKnob = Knob(this, "bp2CFKnob", 35, 106, ksLogarithmic);
    Label12 = NewLabel(this, this, "Label12", 64, 102, "Bw");
    bp2BWKnob = Knob(this, "bp2BWKnob", 85, 106, ksLogarithmic);
    Label13 = NewLabel(this, this, "Label13", 122, 102, "Gain");
    bp2GainKnob = Knob(this, "bp2GainKnob", 146, 105, ksLinear);

    Label10 = NewLabel(this, this, "Label10", 3, 161, "Low:");
    Label8 = NewLabel(this, this, "Label8", 64, 142, "Cf");
    lsCFKnob = Knob(this, "lsCFKnob", 85, 146, ksLogarithmic);
    Label9 = NewLabel(this, this, "Label9", 122, 142, "Gain");
    lsGainKnob = Knob(this, "lsGainKnob", 145, 146, ksLinear);

    BindKnob(hsCFKnob, "HSCutoffFrequency", 0);
    BindKnob(hsGainKnob, "HSGain", 0);
    BindKnob(bp1CFKnob, "BP1CenterFrequency", 0);
    BindKnob(bp1BWKnob, "BP1Bandwidth", 0);
    BindKnob(bp1GainKnob, "BP1Gain", 0);
    BindKnob(bp2CFKnob, "BP2CenterFrequency", 0);
    BindKnob(bp2BWKnob, "BP2Bandwidth", 0);
    BindKnob(bp2GainKnob, "BP2Gain", 0);
    BindKnob(lsCFKnob, "LSCutoffFrequency", 0);
    BindKnob(lsGainKnob, "LSGain", 0);
}
