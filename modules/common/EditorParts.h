#pragma once
// What module editors build themselves from, as their resources describe them.
// Every control is owned by the editor and shown on the editor itself or on a
// parent of the editor's (a panel, a group box), with its component name (an
// empty name leaves it unnamed) and its place.
#include <mutex>
#include <string>

#include "app/ContraptionForm.h"
#include "controls/KWDWSlider.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDynSigContext.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FormResource.h"

class KWDWKnob;
class TButton;
class TLabel;

namespace editorparts {

// Any control, on a parent of the editor's.
template <class C>
C* Add(TContraptionForm& editor, TWinControl* parent, const std::string& name, int left, int top, int width,
       int height) {
    return formres::Add<C>(&editor, parent, name, left, top, width, height);
}
// Any control, on the editor itself.
template <class C>
C* Add(TContraptionForm& editor, const std::string& name, int left, int top, int width, int height) {
    return formres::Add<C>(&editor, name, left, top, width, height);
}

// A label that takes the size of its caption.
TLabel* AddLabel(TContraptionForm& editor, const std::string& name, const std::string& caption, int left, int top);
TLabel* AddLabel(TContraptionForm& editor, const std::string& caption, int left, int top);
// A label of a fixed size (AutoSize off) with its text aligned in it.
TLabel* AddFixedLabel(TContraptionForm& editor, TWinControl* parent, const std::string& name,
                      const std::string& caption, int left, int top, int width, TAlignment alignment,
                      int height = 13);
TLabel* AddFixedLabel(TContraptionForm& editor, const std::string& caption, int left, int top, int width,
                      TAlignment alignment, int height = 13);

// A 35 x 35 knob from 0 to max, Frequency 1.0.
KWDWKnob* AddKnob(TContraptionForm& editor, const std::string& name, int left, int top, double max);
KWDWKnob* AddKnob(TContraptionForm& editor, int left, int top, double max);

// A slider over min .. max; the bounds are set in the order that keeps min below max on the way.
KWDWSlider* AddSlider(TContraptionForm& editor, TWinControl* parent, const std::string& name, const TRect& bounds,
                      double min, double max, KWDWSliderOrientation orientation);
// A horizontal one, on the editor itself.
KWDWSlider* AddSlider(TContraptionForm& editor, const std::string& name, const TRect& bounds, double min,
                      double max);

// A panel with a lowered outer bevel and no caption.
TPanel* AddSunkenPanel(TContraptionForm& editor, const std::string& name, int left, int top, int width, int height);
// The sunken "FileNamePanel" that shows a sample file's name from its left, 286 x 20 at left 25.
TPanel* AddFileNamePanel(TContraptionForm& editor, int top);

// A button that shows one arrow of the symbol face ('3' left, '4' right).
TButton* AddArrowButton(TContraptionForm& editor, TWinControl* parent, char arrow, int left, int top, int width,
                        int height, TNotifyEvent onClick);

// Every drawing of an editor turns its computed coordinates into pixels here: truncated
// toward zero, and held within the canvas of `extent` pixels and as far again beyond each
// edge, so that a line that leaves the canvas still leaves it where it did, while a value
// beyond the ints cannot overflow and a canvas never draws billions of pixels for it. A
// value that is not a number is drawn in the middle.
int CanvasPixel(double v, int extent);

// A timer, off until the editor starts it.
TTimer* AddTimer(TContraptionForm& editor, const std::string& name, unsigned interval);

// Runs f holding the signal-context lock of the processor's graph (when it is in one), so
// that nothing f writes lands inside a block.
template <class F>
void UnderSignalLock(MGSignalProcessor& processor, F&& f) {
    if (MGDynSigContext* context = processor.GetContext()) {
        std::lock_guard<MGDynSigContext> lock(*context);
        f();
    } else {
        f();
    }
}

}  // namespace editorparts
