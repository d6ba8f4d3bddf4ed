#pragma once
// Building a form's controls as its form resource lists them: each control
// owned by and shown on the form, with its component name and its place.
#include "platform/forms/Controls.h"
#include "platform/forms/Labels.h"

namespace formres {

template <class Control>
Control* Add(TWinControl* form, const char* name, int left, int top, int width, int height) {
    auto* c = new Control(form);
    c->SetName(name);
    c->SetParent(form);
    c->SetBounds(left, top, width, height);
    return c;
}

// A label that sizes itself to its caption.
inline TLabel* AddLabel(TWinControl* form, const char* name, const char* caption, int left, int top) {
    auto* l = new TLabel(form);
    l->SetName(name);
    l->SetParent(form);
    l->SetLeft(left);
    l->SetTop(top);
    l->SetCaption(caption);
    return l;
}

}  // namespace formres
