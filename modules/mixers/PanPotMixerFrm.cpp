/*
 * Lays out the pan-pot mixer's editor, with a fixed master knob and channel 0 and one added column
 * per further channel. The inlet count of the processor gives the number of channels, since each
 * has a single mono inlet.
 */
#include "modules/mixers/PanPotMixerFrm.h"

#include "controls/KWDWKnob.h"
#include "core/patch/MGSignalProcessor.h"
#include "modules/common/SWPropertyArray.h"
#include "modules/common/EditorParts.h"
#include "modules/mixers/MixerColumns.h"
#include "platform/forms/Labels.h"

TPanPotMixerForm::TPanPotMixerForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption) {
    SetClientWidth(140);
    SetClientHeight(103);
    Label2 = editorparts::AddFixedLabel(*this, "Master", 30, 51, 35, taCenter);
    Label3 = editorparts::AddLabel(*this, "Pan:", 0, 21);
    Label4 = editorparts::AddLabel(*this, "Gain:", 0, 61);
    Label1 = editorparts::AddFixedLabel(*this, "1", 60, 21, 14, taRightJustify);
    MasterKnob = editorparts::AddKnob(*this, 30, 65, 1.0);
    Knob2 = editorparts::AddKnob(*this, 75, 65, 1.0);
    Knob1 = editorparts::AddKnob(*this, 75, 25, 1.0);

    BindKnob(MasterKnob, "MasterGain", 0);
    BindKnob(Knob1, "Pan_0", 0);
    BindKnob(Knob2, "Gain_0", 0);
    const int n = GetProcessor()->GetInletCount();
    PanKnobs.push_back(Knob1);
    GainKnobs.push_back(Knob2);
    // The new knobs take their height from channel 0's pair, so pans stay in the row at 25 and
    // gains in the row at 65; only the gain knob's left edge is needed for the width below.
    for (int i = 1; i < n; ++i) {
        PanKnobs.push_back(mixers::AddColumnKnob(*this, *Knob1, i, SWIndexedName("Pan_", i)));
        GainKnobs.push_back(mixers::AddColumnKnob(*this, *Knob2, i, SWIndexedName("Gain_", i)));
        mixers::AddColumnLabel(*this, *Label1, i, taRightJustify, std::to_string(i + 1));
    }
    // With twelve channels the last column stands at 75 + 11 * 45 = 570, so the width is 615.
    SetWidth(GainKnobs.back()->Left() + mixers::kColumnSpacing);
}
