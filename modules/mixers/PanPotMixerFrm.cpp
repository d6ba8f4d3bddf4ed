#include "modules/mixers/PanPotMixerFrm.h"

#include "controls/KWDWKnob.h"
#include "core/patch/MGSignalProcessor.h"
#include "modules/common/SWPropertyArray.h"
#include "modules/mixers/MixerColumns.h"
#include "platform/forms/Labels.h"

TPanPotMixerForm::TPanPotMixerForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption) {
    SetClientWidth(140);
    SetClientHeight(103);
    Label2 = mixers::MakeLabel(*this, "Master", 30, 51, 35, taCenter);
    Label3 = new TLabel(this);
    Label3->SetParent(this);
    Label3->SetBounds(0, 21, 22, 13);
    Label3->SetCaption("Pan:");
    Label4 = new TLabel(this);
    Label4->SetParent(this);
    Label4->SetBounds(0, 61, 25, 13);
    Label4->SetCaption("Gain:");
    Label1 = mixers::MakeLabel(*this, "1", 60, 21, 14, taRightJustify);
    MasterKnob = mixers::MakeKnob(*this, 30, 65);
    Knob2 = mixers::MakeKnob(*this, 75, 65);
    Knob1 = mixers::MakeKnob(*this, 75, 25);

    BindKnob(MasterKnob, "MasterGain", 0);
    BindKnob(Knob1, "Pan_0", 0);
    BindKnob(Knob2, "Gain_0", 0);
    const int n = GetProcessor()->GetInletCount();
    PanKnobs.push_back(Knob1);
    GainKnobs.push_back(Knob2);
    for (int i = 1; i < n; ++i) {
        PanKnobs.push_back(mixers::AddColumnKnob(*this, *Knob1, i, SWIndexedName("Pan_", i)));
        GainKnobs.push_back(mixers::AddColumnKnob(*this, *Knob2, i, SWIndexedName("Gain_", i)));
        mixers::AddColumnLabel(*this, *Label1, i, taRightJustify, std::to_string(i + 1));
    }
    SetWidth(GainKnobs.back()->Left() + mixers::kColumnSpacing);
}
