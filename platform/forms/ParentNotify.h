#pragma once
// Telling a window of mouse presses inside it. A window that asks for it
// hears of every mouse press on any widget inside it, at any depth (controls
// made later included), before that widget handles the press: its Dispatch
// gets WM_PARENTNOTIFY with the button's message as WParam and the point, in
// the window's client coordinates, packed into LParam (x in the low, y in the
// high 16 bits). A press on the window itself is not reported.
#include <cstdint>

#include "platform/forms/Controls.h"

constexpr unsigned WM_PARENTNOTIFY = 0x0210;
constexpr unsigned WM_LBUTTONDOWN = 0x0201;
constexpr unsigned WM_RBUTTONDOWN = 0x0204;
constexpr unsigned WM_MBUTTONDOWN = 0x0207;

namespace plat {
// Starts or stops the reports for a window; a window that goes away stops
// them by itself. User-interface thread.
void SetParentNotify(TWinControl& window, bool on);

inline int LoWord(std::intptr_t v) { return static_cast<std::int16_t>(v & 0xffff); }
inline int HiWord(std::intptr_t v) { return static_cast<std::int16_t>((v >> 16) & 0xffff); }
}  // namespace plat
