#pragma once
// Making an editor's controls as its form resource lists them: each is owned by the editor,
// named, put on its parent and placed.
#include <mutex>

#include "controls/KWDWKnob.h"
#include "controls/KWDWSlider.h"
#include "platform/forms/ExtCtrls.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDynSigContext.h"
#include "platform/forms/Labels.h"

namespace sweditor {

// A control of class C, owned by owner, on parent at (left, top, width, height).
template <class C>
C* Place(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    C* c = new C(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

// A label sized to its caption, its top-left corner at (left, top).
TLabel* NewLabel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, const char* caption);
// A panel with a lowered outer bevel and no caption.
TPanel* NewSunkenPanel(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width,
                       int height);
// A horizontal slider over min .. max.
KWDWSlider* NewSlider(TComponent* owner, TWinControl* parent, const char* name, const TRect& bounds, double min,
                      double max);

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

}  // namespace sweditor
