#include "modules/busses/CrossfaderFrm.h"

#include "controls/KWDWKnob.h"
#include "controls/KWDWSlider.h"
#include "platform/forms/Labels.h"

namespace {

TLabel* Label(TContraptionForm* form, const char* caption, int left, int top, int width) {
    auto* l = new TLabel(form);
    l->SetParent(form);
    l->SetAutoSize(false);
    l->SetBounds(left, top, width, 13);
    l->SetAlignment(taCenter);
    l->SetCaption(caption);
    return l;
}

KWDWKnob* Knob(TContraptionForm* form, int left) {
    auto* k = new KWDWKnob(form);
    k->SetParent(form);
    k->SetBounds(left, 34, 35, 35);
    k->SetMax(1.5);
    k->SetFrequency(1.0);
    return k;
}

}  // namespace

TCrossfaderForm::TCrossfaderForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption) {
    SetCaption("CrossfaderForm");
    SetClientWidth(292);
    SetClientHeight(74);
    Label3 = Label(this, "Master", -2, 20, 46);
    Label1 = Label(this, "1 & 2", 41, 20, 56);
    Label2 = Label(this, "3 & 4", 241, 20, 56);
    MasterKnob = Knob(this, 3);
    Knob1 = Knob(this, 51);
    Fader = new KWDWSlider(this);
    Fader->SetParent(this);
    Fader->SetBounds(96, 34, 144, 35);
    Fader->SetMax(1.0);
    Fader->SetFrequency(1.0);
    Fader->SetOrientation(soHorizontal);
    Knob2 = Knob(this, 251);

    BindSlider(Fader, "Fade", 0);
    BindKnob(Knob1, "TrimA", 0);
    BindKnob(Knob2, "TrimB", 0);
    BindKnob(MasterKnob, "MasterGain", 0);
}
