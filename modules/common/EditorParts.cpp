#include "modules/common/EditorParts.h"

#include "app/ContraptionForm.h"
#include "controls/KWDWKnob.h"
#include "platform/forms/Labels.h"

namespace editorparts {

TLabel* AddLabel(TContraptionForm& form, const std::string& caption, int left, int top) {
    auto* l = new TLabel(&form);
    l->SetParent(&form);
    l->SetLeft(left);
    l->SetTop(top);
    l->SetCaption(caption);
    return l;
}

TLabel* AddFixedLabel(TContraptionForm& form, const std::string& caption, int left, int top, int width,
                      TAlignment alignment, int height) {
    auto* l = new TLabel(&form);
    l->SetParent(&form);
    l->SetAutoSize(false);
    l->SetBounds(left, top, width, height);
    l->SetAlignment(alignment);
    l->SetCaption(caption);
    return l;
}

KWDWKnob* AddKnob(TContraptionForm& form, int left, int top, double max) {
    auto* k = new KWDWKnob(&form);
    k->SetParent(&form);
    k->SetBounds(left, top, 35, 35);
    k->SetMax(max);
    k->SetFrequency(1.0);
    return k;
}

}  // namespace editorparts
