#pragma once
// The outline of a window being dragged or resized, drawn over everything on
// the screen: four thin windows of their own, frameless, above all others and
// transparent to input, painted with an 8 x 8 checkerboard (rows 0x5555 and
// 0xAAAA) whose squares line up on the screen. The rectangle and thickness it
// shows can be read back, which is how tests see the feedback.
#include <QPointer>
#include <QWidget>

#include <array>

#include "platform/forms/Geometry.h"

namespace plat {

class DragOutline {
public:
    DragOutline();
    ~DragOutline();
    DragOutline(const DragOutline&) = delete;
    DragOutline& operator=(const DragOutline&) = delete;

    // Shows the outline of rect (screen coordinates), thickness pixels wide
    // inside it; a second call moves it.
    void Show(const TRect& rect, int thickness);
    void Hide();
    bool Shown() const { return shown_; }
    TRect Rect() const { return rect_; }
    int Thickness() const { return thickness_; }

    // The outline shown now, or nullptr.
    static const DragOutline* Current();

private:
    std::array<QPointer<QWidget>, 4> sides_;
    TRect rect_;
    int thickness_ = 0;
    bool shown_ = false;
};

}  // namespace plat
