#pragma once
// The labels and knobs that module editors place on themselves, as their
// resources describe them; each is owned and parented by the editor.
#include <string>

#include "app/ContraptionForm.h"
#include "platform/forms/ExtCtrls.h"

class KWDWKnob;
class TButton;
class TLabel;

namespace editorparts {

// A label that takes the size of its caption.
TLabel* AddLabel(TContraptionForm& form, const std::string& caption, int left, int top);
// A label of a fixed size (AutoSize off) with its text aligned in it.
TLabel* AddFixedLabel(TContraptionForm& form, const std::string& caption, int left, int top, int width,
                      TAlignment alignment, int height = 13);
// A 35 x 35 knob from 0 to max, Frequency 1.0.
KWDWKnob* AddKnob(TContraptionForm& form, int left, int top, double max);
// A button that shows one arrow of the symbol face ('3' left, '4' right).
TButton* AddArrowButton(TContraptionForm& form, TWinControl* parent, char arrow, int left, int top, int width,
                        int height, TNotifyEvent onClick);

// Every drawing of an editor turns its computed coordinates into pixels here: truncated
// toward zero, and held within the canvas of `extent` pixels and as far again beyond each
// edge, so that a line that leaves the canvas still leaves it where it did, while a value
// beyond the ints cannot overflow and a canvas never draws billions of pixels for it. A
// value that is not a number is drawn in the middle.
int CanvasPixel(double v, int extent);

// Any control, named as the resource names it, on a parent of the editor's
// (the editor itself, a panel, a group box).
template <class C>
C* AddControl(TContraptionForm& form, TWinControl* parent, const std::string& name, int left, int top, int width,
              int height) {
    auto* c = new C(&form);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

}  // namespace editorparts
