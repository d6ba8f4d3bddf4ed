/*
 * Tracks the pointer through four states and keeps a separate latch, and Paint derives the look
 * from both. Presses, moves and releases drive state_, while SetDown sets down_ and then replays a
 * move so that state_ fits the real pointer position. While the button is latched it looks sunk
 * whatever state_ is, so moves and leaves change the state without repainting. CancelMode is the
 * way out when the mouse is lost in mid-press: event and hideEvent both lead there.
 */
#include "controls/KWFlatButton.h"

#include <QCursor>

KWFlatButton::KWFlatButton(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(ControlStyle() | csCaptureMouse);
    SetBounds(0, 0, 23, 22);
}

void KWFlatButton::SetDown(bool down) {
    if (down == down_) return;
    down_ = down;
    QPoint g = QCursor::pos();
    TPoint p = ScreenToClient({g.x(), g.y()});
    // Latching gives up the mouse in any case; unlatching gives it up only when the pointer has
    // already left the button.
    if (down || !Inside(p.x, p.y)) SetMouseCapture(false);
    // Starting from Normal, the MouseMove below can end only in Hot or Normal, so a press that was
    // under way is forgotten.
    state_ = Normal;
    // Whether the pointer is over the button now decides its look.
    MouseMove(plat::KeyShift(), p.x, p.y);
    // MouseMove skips its repaint when the state stays the same or the button is latched, so the
    // change of the latch needs its own.
    Invalidate();
}

// The capture is released before the early return, so that happens even when the state is already
// Normal.
void KWFlatButton::CancelMode() {
    SetMouseCapture(false);
    if (state_ == Normal) return;
    state_ = Normal;
    if (!down_) Invalidate();
}

void KWFlatButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    if (button == mbLeft) {
        // The state changes before the base call, so code run from there already finds
        // MouseState() at Pressed.
        state_ = Pressed;
        Invalidate();
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void KWFlatButton::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    // At most one transition is made per move. With a width of 23, x = 23 still counts as inside
    // and x = 0 does not, so dragging a pressed button to x = 0 gives PressedOutside, and coming
    // back to x = 1 gives Pressed again.
    bool inside = Inside(x, y);
    State old = state_;
    if (state_ == Normal && inside) state_ = Hot;
    else if (state_ == Hot && !inside) state_ = Normal;
    else if (state_ == Pressed && !inside) state_ = PressedOutside;
    else if (state_ == PressedOutside && inside) state_ = Pressed;
    if (state_ != old && !down_) Invalidate();
}

void KWFlatButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    // A release counts only for a press still under way. After CancelMode or SetDown the state is
    // Normal or Hot, and the release leaves it alone.
    if (button == mbLeft && (state_ == Pressed || state_ == PressedOutside)) {
        state_ = Inside(x, y) ? Hot : Normal;
        Invalidate();
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

// The pointer left: a hot button goes back to normal (a pressed one follows
// the moves, which it still receives).
void KWFlatButton::MouseLeave() {
    TCustomControl::MouseLeave();
    if (state_ != Hot) return;
    state_ = Normal;
    if (!down_) Invalidate();
}

bool KWFlatButton::event(QEvent* e) {
    // The application lost the focus, or a pop-up took the mouse away.
    if (e->type() == QEvent::WindowDeactivate || e->type() == QEvent::UngrabMouse)
        plat::Guard([&] { CancelMode(); });
    // The event still goes to the base class; CancelMode comes in addition to the normal handling,
    // not in its place.
    return TCustomControl::event(e);
}

void KWFlatButton::hideEvent(QHideEvent* e) {
    TCustomControl::hideEvent(e);
    plat::Guard([&] { CancelMode(); });
}

void KWFlatButton::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    // PressedOutside is not sunk: dragging off a pressed button raises it again, the same look as
    // Hot, unless it is latched.
    bool sunk = state_ == Pressed || down_;
    if (sunk) {
        plat::DrawEdge(c, r, BDR_SUNKENOUTER, BF_RECT | BF_MIDDLE);
    } else if (state_ == Hot || state_ == PressedOutside) {
        plat::DrawEdge(c, r, BDR_RAISEDINNER, BF_RECT | BF_MIDDLE);
    } else {
        c.Brush().SetColor(cl3DLight);
        c.FillRect(r);
    }
    const std::string& text = Caption();
    if (text.empty()) return;
    TRect box = r.Inflated(-1, -1);
    // The two shifts add up: a caption starting with 'r' sits one pixel lower, and on a sunk
    // button it ends up 1 to the right and 2 down. The test looks at the first character whatever
    // the font is.
    if (text[0] == 'r') box = box.Offset(0, 1);
    if (sunk) box = box.Offset(1, 1);
    c.Font().Assign(Font());
    if (c.Font().IsSymbol()) {
        // Symbol glyphs are the canvas's own drawing, which text in a box does not know.
        TSize size = c.TextExtent(text);
        c.Brush().SetStyle(bsClear);
        // Centred by hand: in a box 21 wide, a glyph 9 wide starts (21 - 9) / 2 = 6 pixels from
        // the left edge.
        c.TextOut(box.Left + (box.Width() - size.cx) / 2, box.Top + (box.Height() - size.cy) / 2, text);
        return;
    }
    c.DrawText(text, box, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}
