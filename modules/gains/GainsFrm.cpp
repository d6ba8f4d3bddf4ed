#include "modules/gains/GainsFrm.h"

#include "controls/KWDWKnob.h"
#include "modules/common/EditorParts.h"

TGainForm::TGainForm(TComponent* owner, SWContraption* contraption) : TContraptionForm(owner, contraption) {
    SetClientWidth(126);
    SetClientHeight(63);
    Label2 = editorparts::AddFixedLabel(*this, "Gain:", 0, 21, 28, taLeftJustify);
    // Three pixels right of its place: the label's colon shows whole.
    GainKnob = editorparts::AddKnob(*this, 28, 25, 1.0);
    BindKnob(GainKnob, "Gain", 0);
}
