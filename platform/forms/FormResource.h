#pragma once
// Building a form's controls as its form resource lists them: each control
// owned by the form and shown on it (or on a panel of it), with its component
// name and its place.
#include <string>

#include "platform/forms/Controls.h"
#include "platform/forms/Labels.h"

namespace formres {

// Owned by owner, shown on parent: a form owns the controls of its panels too.
template <class Control>
Control* Add(TComponent* owner, TWinControl* parent, const std::string& name, int left, int top, int width,
             int height) {
    auto* c = new Control(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

template <class Control>
Control* Add(TWinControl* form, const std::string& name, int left, int top, int width, int height) {
    return Add<Control>(form, form, name, left, top, width, height);
}

// A label that sizes itself to its caption.
inline TLabel* AddLabel(TWinControl* form, const std::string& name, const std::string& caption, int left, int top) {
    auto* l = new TLabel(form);
    l->SetName(name);
    l->SetParent(form);
    l->SetLeft(left);
    l->SetTop(top);
    l->SetCaption(caption);
    return l;
}

}  // namespace formres
