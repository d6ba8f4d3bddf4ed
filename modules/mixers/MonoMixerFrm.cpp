/*
 * Lays out the mono mixer's editor: the master knob and channel 0 stand at fixed places, and a
 * knob and label follow for each further channel of the processor being edited, so one form serves
 * all widths.
 */
#include "modules/mixers/MonoMixerFrm.h"

#include "controls/KWDWKnob.h"
#include "core/patch/MGSignalProcessor.h"
#include "modules/common/EditorParts.h"
#include "modules/mixers/MixerColumns.h"
#include "modules/common/SWPropertyArray.h"
#include "platform/forms/Labels.h"

TMonoMixerForm::TMonoMixerForm(TComponent* owner, SWContraption* contraption) : TContraptionForm(owner, contraption) {
    SetClientWidth(104);
    SetClientHeight(63);
    Label2 = editorparts::AddFixedLabel(*this, "M", 0, 21, 14, taRightJustify);
    Label1 = editorparts::AddFixedLabel(*this, "1", 45, 21, 14, taRightJustify);
    MasterKnob = editorparts::AddKnob(*this, 15, 25, 1.0);
    Knob1 = editorparts::AddKnob(*this, 60, 25, 1.0);

    BindKnob(MasterKnob, "MasterGain", 0);
    BindKnob(Knob1, "Gain_0", 0);
    // A mono mixer has one inlet per channel, so this is the channel count.
    const int n = GetProcessor()->GetInletCount();
    GainKnobs.push_back(Knob1);
    for (int i = 1; i < n; ++i) {
        GainKnobs.push_back(mixers::AddColumnKnob(*this, *Knob1, i, SWIndexedName("Gain_", i)));
        mixers::AddColumnLabel(*this, *Label1, i, taRightJustify, std::to_string(i + 1));
    }
    // With four channels the last knob stands at 60 + 3 * 45 = 195, which makes the form 240 wide.
    SetWidth(GainKnobs.back()->Left() + mixers::kColumnSpacing);
}
