#include "modules/common/EditorParts.h"

#include <algorithm>
#include <cmath>

#include "app/ContraptionForm.h"
#include "controls/KWDWKnob.h"
#include "platform/forms/Buttons.h"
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

int CanvasPixel(double v, int extent) {
    if (std::isnan(v)) return extent / 2;
    return static_cast<int>(std::clamp(std::trunc(v), -double(extent), 2.0 * extent));
}

KWDWKnob* AddKnob(TContraptionForm& form, int left, int top, double max) {
    auto* k = new KWDWKnob(&form);
    k->SetParent(&form);
    k->SetBounds(left, top, 35, 35);
    k->SetMax(max);
    k->SetFrequency(1.0);
    return k;
}

TButton* AddArrowButton(TContraptionForm& form, TWinControl* parent, char arrow, int left, int top, int width,
                        int height, TNotifyEvent onClick) {
    auto* b = new TButton(&form);
    b->SetParent(parent);
    b->SetBounds(left, top, width, height);
    b->Font().SetName("Marlett");
    b->SetCaption(std::string(1, arrow));
    b->OnClick = std::move(onClick);
    return b;
}

}  // namespace editorparts
