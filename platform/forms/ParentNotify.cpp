/*
 * Sends WM_PARENTNOTIFY to registered windows when the mouse is pressed on a widget somewhere
 * inside them. SetParentNotify keeps the set of registered handles, and PressHook walks up from
 * the pressed widget to find them.
 */
#include "platform/forms/ParentNotify.h"

#include <QWidget>

#include <unordered_set>
#include <vector>

#include "platform/forms/WindowHooks.h"

namespace plat {
namespace {
std::unordered_set<WindowHandle>& Windows() {
    static std::unordered_set<WindowHandle> windows;
    return windows;
}

// Hears of presses through the window hooks only while some window asked.
void PressHook(THookEvent event, QWidget* target, std::intptr_t button, std::intptr_t point) {
    if (event != hkMouseDown || !target) return;
    const unsigned msg = button == Qt::LeftButton    ? WM_LBUTTONDOWN
                         : button == Qt::RightButton  ? WM_RBUTTONDOWN
                         : button == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                      : 0;
    if (!msg) return;
    // The hook packs x in the low 32 bits and y in the high 32. Going through int32 restores the
    // sign, so a low half of 0xfffffffb is -5.
    const TPoint screen{static_cast<int>(static_cast<std::int32_t>(point & 0xffffffff)),
                        static_cast<int>(static_cast<std::int32_t>(point >> 32))};
    // Collect first: a report may change the widget tree.
    std::vector<WindowHandle> told;
    // Starts at the parent, so a window is not told of presses on itself; inner windows hear
    // first.
    for (QWidget* w = target->parentWidget(); w; w = w->parentWidget()) {
        auto* wc = dynamic_cast<TWinControl*>(w);
        if (wc && Windows().count(wc->Handle())) told.push_back(wc->Handle());
    }
    for (WindowHandle h : told) {
        // An earlier report may have destroyed this window, so it is looked up again by handle.
        TWinControl* wc = FindWindow(h);
        if (!wc) continue;
        Guard([&] {
            TPoint p = wc->ScreenToClient(screen);
            // Client coordinates are cut to 16 bits each, x low and y high: (10, 20) becomes
            // 0x14000A.
            std::intptr_t packed = (p.x & 0xffff) | ((static_cast<std::intptr_t>(p.y) & 0xffff) << 16);
            wc->Perform(WM_PARENTNOTIFY, msg, packed);
        });
    }
}
}  // namespace

void SetParentNotify(TWinControl& window, bool on) {
    auto& windows = Windows();
    // The hook is registered with the first window and dropped with the last, so repeated calls
    // for one window change nothing.
    const bool was = !windows.empty();
    if (on) windows.insert(window.Handle());
    else windows.erase(window.Handle());
    if (!was && !windows.empty()) RegisterHookUser(&PressHook, HookSet(hkMouseDown));
    else if (was && windows.empty()) UnregisterHookUser(&PressHook);
}
}  // namespace plat
