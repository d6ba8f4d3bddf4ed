/*
 * Lays out the crossfader's editor, a fader between two trim knobs plus a master knob, and binds
 * each control to a processor property by name. It has no handlers of its own, so values pass only
 * through these bindings.
 */
#include "modules/busses/CrossfaderFrm.h"

#include "controls/KWDWKnob.h"
#include "controls/KWDWSlider.h"
#include "modules/common/EditorParts.h"
#include "platform/forms/Labels.h"

TCrossfaderForm::TCrossfaderForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption) {
    SetCaption("CrossfaderForm");
    SetClientWidth(292);
    SetClientHeight(74);
    Label3 = editorparts::AddFixedLabel(*this, "Master", -2, 20, 46, taCenter);
    // The doubled ampersand shows as a single one; alone it would mark a shortcut letter.
    Label1 = editorparts::AddFixedLabel(*this, "1 && 2", 41, 20, 56, taCenter);
    Label2 = editorparts::AddFixedLabel(*this, "3 && 4", 241, 20, 56, taCenter);
    MasterKnob = editorparts::AddKnob(*this, 3, 34, 1.5);
    Knob1 = editorparts::AddKnob(*this, 51, 34, 1.5);
    Fader = editorparts::AddSlider(*this, "", Bounds(96, 34, 144, 35), 0.0, 1.0);
    Knob2 = editorparts::AddKnob(*this, 251, 34, 1.5);

    BindSlider(Fader, "Fade", 0);
    BindKnob(Knob1, "TrimA", 0);
    BindKnob(Knob2, "TrimB", 0);
    BindKnob(MasterKnob, "MasterGain", 0);
}
