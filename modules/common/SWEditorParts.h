#pragma once
// What the editors of several module families make beyond FormResource.h: sunken panels,
// horizontal sliders, and writes that must not land inside a block.
#include <mutex>

#include "controls/KWDWSlider.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDynSigContext.h"
#include "platform/forms/ExtCtrls.h"

namespace sweditor {

// A panel with a lowered outer bevel and no caption, on the form.
TPanel* NewSunkenPanel(TWinControl* form, const char* name, int left, int top, int width, int height);
// A horizontal slider over min .. max, on the form.
KWDWSlider* NewSlider(TWinControl* form, const char* name, const TRect& bounds, double min, double max);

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
