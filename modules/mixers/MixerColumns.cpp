#include "modules/mixers/MixerColumns.h"

#include "app/ContraptionForm.h"
#include "controls/KWDWKnob.h"
#include "modules/common/EditorParts.h"
#include "platform/forms/Labels.h"

namespace mixers {

KWDWKnob* AddColumnKnob(TContraptionForm& form, const KWDWKnob& knob0, int n, const std::string& property) {
    KWDWKnob* k = editorparts::AddKnob(form, n * kColumnSpacing + knob0.Left(), knob0.Top(), 1.0);
    form.BindKnob(k, property, 0);
    return k;
}

TLabel* AddColumnLabel(TContraptionForm& form, const TLabel& label0, int n, TAlignment alignment,
                       const std::string& caption) {
    TLabel* label = editorparts::AddFixedLabel(form, caption, n * kColumnSpacing + label0.Left(), label0.Top(),
                                               label0.Width(), alignment, label0.Height());
    // Its box reaches over the dial of the knob before it: transparent, so that the dial
    // keeps its rim.
    label->SetTransparent(true);
    return label;
}

}  // namespace mixers
