/*
 * Creates sunken panels and horizontal sliders directly on a form, with their name, place and
 * starting properties set.
 */
#include "modules/common/SWEditorParts.h"

#include "platform/forms/FormResource.h"

namespace sweditor {

TPanel* NewSunkenPanel(TWinControl* form, const char* name, int left, int top, int width, int height) {
    auto* p = formres::Add<TPanel>(form, name, left, top, width, height);
    p->SetBevelOuter(bvLowered);
    p->SetCaption("");
    return p;
}

KWDWSlider* NewSlider(TWinControl* form, const char* name, const TRect& bounds, double min, double max) {
    auto* s = formres::Add<KWDWSlider>(form, name, bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    s->SetOrientation(soHorizontal);
    // Going from 0 .. 1 to 16 .. 2000, Max is raised first so that Min does not pass it on the
    // way.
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
