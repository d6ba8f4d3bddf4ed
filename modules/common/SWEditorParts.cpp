#include "modules/common/SWEditorParts.h"

namespace sweditor {

TLabel* NewLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, const char* caption) {
    auto* l = new TLabel(owner);
    l->SetName(name);
    l->SetParent(parent);
    l->SetLeft(left);
    l->SetTop(top);
    l->SetCaption(caption);
    return l;
}

TPanel* NewSunkenPanel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                       int height) {
    auto* p = Place<TPanel>(owner, parent, name, left, top, width, height);
    p->SetBevelOuter(bvLowered);
    p->SetCaption("");
    return p;
}

KWDWSlider* NewSlider(TComponent* owner, TWinControl* parent, const char* name, const TRect& bounds, double min,
                      double max) {
    auto* s = Place<KWDWSlider>(owner, parent, name, bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    s->SetOrientation(soHorizontal);
    if (min > s->Max()) {
        s->SetMax(max);
        s->SetMin(min);
    } else {
        s->SetMin(min);
        s->SetMax(max);
    }
    return s;
}

}  // namespace sweditor
