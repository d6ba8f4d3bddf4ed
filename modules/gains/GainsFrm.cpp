#include "modules/gains/GainsFrm.h"

#include "controls/KWDWKnob.h"
#include "platform/forms/Labels.h"

TGainForm::TGainForm(TComponent* owner, SWContraption* contraption) : TContraptionForm(owner, contraption) {
    SetClientWidth(126);
    SetClientHeight(63);
    Label2 = new TLabel(this);
    Label2->SetParent(this);
    Label2->SetAutoSize(false);
    Label2->SetBounds(0, 21, 28, 13);
    Label2->SetCaption("Gain:");
    GainKnob = new KWDWKnob(this);
    GainKnob->SetParent(this);
    GainKnob->SetBounds(25, 25, 35, 35);
    GainKnob->SetMax(1.0);
    GainKnob->SetFrequency(1.0);
    BindKnob(GainKnob, "Gain", 0);
}
