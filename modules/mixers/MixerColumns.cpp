#include "modules/mixers/MixerColumns.h"

#include "app/ContraptionForm.h"
#include "controls/KWDWKnob.h"
#include "platform/forms/Labels.h"

namespace mixers {

KWDWKnob* MakeKnob(TContraptionForm& form, int left, int top) {
    auto* k = new KWDWKnob(&form);
    k->SetParent(&form);
    k->SetBounds(left, top, 35, 35);
    k->SetMax(1.0);
    k->SetFrequency(1.0);
    return k;
}

TLabel* MakeLabel(TContraptionForm& form, const std::string& caption, int left, int top, int width,
                  TAlignment alignment) {
    auto* l = new TLabel(&form);
    l->SetParent(&form);
    l->SetAutoSize(false);
    l->SetBounds(left, top, width, 13);
    l->SetAlignment(alignment);
    l->SetCaption(caption);
    return l;
}

KWDWKnob* AddColumnKnob(TContraptionForm& form, const KWDWKnob& knob0, int n, const std::string& property) {
    KWDWKnob* k = MakeKnob(form, n * kColumnSpacing + knob0.Left(), knob0.Top());
    k->SetMin(0.0);
    form.BindKnob(k, property, 0);
    return k;
}

TLabel* AddColumnLabel(TContraptionForm& form, const TLabel& label0, int n, TAlignment alignment,
                       const std::string& caption) {
    TLabel* l = MakeLabel(form, caption, n * kColumnSpacing + label0.Left(), label0.Top(), label0.Width(), alignment);
    l->SetHeight(label0.Height());
    return l;
}

}  // namespace mixers
