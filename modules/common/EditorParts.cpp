/*
 * Creates the controls of module editors and gives them their starting properties. The short
 * overloads fill in an empty name, the editor as parent or a horizontal orientation and pass on to
 * a fuller one, so a change to the fuller one reaches them too. CanvasPixel stands apart: it
 * creates nothing and turns computed drawing coordinates into bounded pixels.
 */
#include "modules/common/EditorParts.h"

#include <algorithm>
#include <cmath>

#include "controls/KWDWKnob.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Labels.h"

namespace editorparts {

TLabel* AddLabel(TContraptionForm& editor, const std::string& name, const std::string& caption, int left, int top) {
    return formres::AddLabel(&editor, name, caption, left, top);
}

TLabel* AddLabel(TContraptionForm& editor, const std::string& caption, int left, int top) {
    return AddLabel(editor, "", caption, left, top);
}

TLabel* AddFixedLabel(TContraptionForm& editor, TWinControl* parent, const std::string& name,
                      const std::string& caption, int left, int top, int width, TAlignment alignment, int height) {
    auto* l = Add<TLabel>(editor, parent, name, left, top, width, height);
    // AutoSize goes off before the caption is set, or the label would fit itself to the text and
    // lose the width the alignment works in.
    l->SetAutoSize(false);
    l->SetAlignment(alignment);
    l->SetCaption(caption);
    return l;
}

TLabel* AddFixedLabel(TContraptionForm& editor, const std::string& caption, int left, int top, int width,
                      TAlignment alignment, int height) {
    return AddFixedLabel(editor, &editor, "", caption, left, top, width, alignment, height);
}

int CanvasPixel(double v, int extent) {
    // NaN is caught first: the clamp would let it through, and converting it to int is undefined.
    if (std::isnan(v)) return extent / 2;
    // The clamp works on doubles, before the cast can overflow. With an extent of 100 the result
    // lies in -100 .. 200: 1e12 gives 200 and -3.7 gives -3.
    return static_cast<int>(std::clamp(std::trunc(v), -double(extent), 2.0 * extent));
}

KWDWKnob* AddKnob(TContraptionForm& editor, const std::string& name, int left, int top, double max) {
    auto* k = Add<KWDWKnob>(editor, name, left, top, 35, 35);
    k->SetMax(max);
    k->SetFrequency(1.0);
    return k;
}

KWDWKnob* AddKnob(TContraptionForm& editor, int left, int top, double max) {
    return AddKnob(editor, "", left, top, max);
}

KWDWSlider* AddSlider(TContraptionForm& editor, TWinControl* parent, const std::string& name, const TRect& bounds,
                      double min, double max, KWDWSliderOrientation orientation) {
    auto* s = Add<KWDWSlider>(editor, parent, name, bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    s->SetOrientation(orientation);
    // If the slider stands at 0 .. 1 and is to span 16 .. 2000, Max must rise first, as a Min of
    // 16 would lie above the old Max.
    if (min > s->Max()) {
        s->SetMax(max);
        s->SetMin(min);
    } else {
        s->SetMin(min);
        s->SetMax(max);
    }
    return s;
}

KWDWSlider* AddSlider(TContraptionForm& editor, const std::string& name, const TRect& bounds, double min,
                      double max) {
    return AddSlider(editor, &editor, name, bounds, min, max, soHorizontal);
}

TPanel* AddSunkenPanel(TContraptionForm& editor, const std::string& name, int left, int top, int width, int height) {
    auto* p = Add<TPanel>(editor, name, left, top, width, height);
    p->SetBevelOuter(bvLowered);
    p->SetCaption("");
    return p;
}

TPanel* AddFileNamePanel(TContraptionForm& editor, int top) {
    TPanel* p = AddSunkenPanel(editor, "FileNamePanel", 25, top, 286, 20);
    p->SetAlignment(taLeftJustify);
    return p;
}

TButton* AddArrowButton(TContraptionForm& editor, TWinControl* parent, char arrow, int left, int top, int width,
                        int height, TNotifyEvent onClick) {
    auto* b = Add<TButton>(editor, parent, "", left, top, width, height);
    // Marlett draws symbols in place of characters; in a text font the caption '3' would show as a
    // digit.
    b->Font().SetName("Marlett");
    b->SetCaption(std::string(1, arrow));
    b->OnClick = std::move(onClick);
    return b;
}

TTimer* AddTimer(TContraptionForm& editor, const std::string& name, unsigned interval) {
    auto* t = new TTimer(&editor);
    t->SetName(name);
    // Switched off before the interval is set, so it cannot tick until the editor enables it.
    t->SetEnabled(false);
    t->SetInterval(interval);
    return t;
}

}  // namespace editorparts
