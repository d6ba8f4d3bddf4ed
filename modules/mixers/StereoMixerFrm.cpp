#include "modules/mixers/StereoMixerFrm.h"

#include "controls/KWDWKnob.h"
#include "core/patch/MGSignalProcessor.h"
#include "modules/common/SWPropertyArray.h"
#include "modules/common/EditorParts.h"
#include "modules/mixers/MixerColumns.h"
#include "platform/forms/Labels.h"

namespace {
// A channel's inlets, counted from 1 ("&&" shows as one "&").
std::string InletsCaption(int channel) {
    return std::to_string(2 * channel + 1) + " && " + std::to_string(2 * channel + 2);
}
}  // namespace

TStereoMixerForm::TStereoMixerForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption) {
    SetCaption("SMixer");
    SetClientWidth(131);
    SetClientHeight(73);
    // The labels are wider than their columns and overlap: transparent, so
    // that none paints its background over its neighbour's text.
    Label2 = editorparts::AddFixedLabel(*this, "Master", 0, 21, 56, taCenter);
    Label2->SetTransparent(true);
    Label1 = editorparts::AddFixedLabel(*this, InletsCaption(0), 45, 21, 56, taCenter);
    Label1->SetTransparent(true);
    MasterKnob = editorparts::AddKnob(*this, 10, 35, 1.0);
    Knob1 = editorparts::AddKnob(*this, 55, 35, 1.0);

    BindKnob(MasterKnob, "MasterGain", 0);
    BindKnob(Knob1, "Gain_0", 0);
    const int n = GetProcessor()->GetInletCount() / 2;
    GainKnobs.push_back(Knob1);
    for (int i = 1; i < n; ++i) {
        GainKnobs.push_back(mixers::AddColumnKnob(*this, *Knob1, i, SWIndexedName("Gain_", i)));
        mixers::AddColumnLabel(*this, *Label1, i, taCenter, InletsCaption(i));
    }
    SetWidth(GainKnobs.back()->Left() + mixers::kColumnSpacing);
}
