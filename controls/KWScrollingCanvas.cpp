/*
 * Turns scroll bar and wheel input into requests to move content larger than the control. The
 * content rectangle is kept in client coordinates, so a left edge of -30 means scrolled by 30.
 * ScrollAxis works out a new edge and passes the difference to the virtual ScrollBy, which does
 * nothing here; the stored rectangle changes only through SetRange, which also updates the bars.
 */
#include "controls/KWScrollingCanvas.h"

#include <algorithm>
#include <cstdlib>

KWScrollingCanvas::KWScrollingCanvas(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(ControlStyle() | csOpaque);  // the derived control paints every pixel
    SetParentColor(false);
    SetColor(clWhite);
    // The callbacks go through the virtual handlers, so a derived control can intercept bar
    // messages.
    hbar_ = std::make_unique<plat::WindowScrollBar>(*this, plat::WindowScrollBar::Horizontal,
                                                    [this](const TScrollMessage& m) { HandleHorzScroll(m); });
    vbar_ = std::make_unique<plat::WindowScrollBar>(*this, plat::WindowScrollBar::Vertical,
                                                    [this](const TScrollMessage& m) { HandleVertScroll(m); });
}

KWScrollingCanvas::~KWScrollingCanvas() = default;

void KWScrollingCanvas::SetBorderStyle(TFormBorderStyle b) {
    if (b == borderStyle_) return;
    borderStyle_ = b;
    FrameChanged();
    PlaceBars();
}

plat::ScrollBarFrame KWScrollingCanvas::BarFrame() const { return {borderStyle_, hShown_, vShown_}; }

TRect KWScrollingCanvas::NonClientMargins() const { return BarFrame().Margins(); }

void KWScrollingCanvas::PaintNonClient(TCanvas& c) { BarFrame().Paint(c, Width(), Height()); }

kw::ScrollFrame KWScrollingCanvas::Frame() const {
    int e = BarFrame().Edge();
    kw::ScrollFrame f;
    // The space inside the border before any bar is taken off: 100 wide with an edge of 2 gives
    // 96. The layout needs this to decide which bars to show.
    f.bareWidth = std::max(0, Width() - 2 * e);
    f.bareHeight = std::max(0, Height() - 2 * e);
    f.vBarWidth = plat::GetSystemMetrics(SM_CXVSCROLL);
    f.hBarHeight = plat::GetSystemMetrics(SM_CYHSCROLL);
    f.hShown = hShown_;
    f.vShown = vShown_;
    return f;
}

void KWScrollingCanvas::PlaceBars() { BarFrame().Place(*hbar_, *vbar_, Width(), Height()); }

void KWScrollingCanvas::SetRange(int left, int top, int right, int bottom) {
    kw::ScrollFrame f = Frame();
    kw::ScrollLayout l = kw::LayoutRange(f, {left, top, right, bottom});
    left_ = l.content.Left;
    top_ = l.content.Top;
    right_ = l.content.Right;
    bottom_ = l.content.Bottom;
    // Compared before the flags are overwritten, so the frame is rebuilt only when a bar appears
    // or goes.
    bool frame = l.showH != hShown_ || l.showV != vShown_;
    hShown_ = l.showH;
    vShown_ = l.showV;
    // Qt takes integer ranges as they are: no scaling of large extents.
    hbar_->SetInfo(0, ContentWidth(), f.ClientWidth(l.showV) + 1, -left_);
    // The position is the negated edge. The client height allows for the horizontal bar as just
    // decided, not as it was before.
    vbar_->SetInfo(0, ContentHeight(), f.ClientHeight(l.showH) + 1, -top_);
    if (frame) {
        PlaceBars();
        FrameChanged();
    }
}

void KWScrollingCanvas::ScrollAxis(bool horizontal, int code, int thumbPos, int lines) {
    const KWScrollingCanvasScrollBar& settings = horizontal ? horzSettings_ : vertSettings_;
    const int nearEdge = horizontal ? left_ : top_;
    const int a = kw::ScrollTarget(code, thumbPos, nearEdge, horizontal ? ClientWidth() : ClientHeight(),
                                   horizontal ? ContentWidth() : ContentHeight(), settings.Increment() * lines,
                                   settings.Tracking());
    // At a limit the target equals the present edge, and the derived control is not asked to move.
    // Otherwise an edge going from -10 to -34 gives a ScrollBy of -24.
    if (a == nearEdge) return;
    if (horizontal) ScrollBy(a - nearEdge, 0);
    else ScrollBy(0, a - nearEdge);
}

void KWScrollingCanvas::HandleHorzScroll(const TScrollMessage& m) {
    if (m.ScrollCode == SB_ENDSCROLL) ScrollEnded();
    ScrollAxis(true, m.ScrollCode, m.Pos, 1);
}

void KWScrollingCanvas::HandleVertScroll(const TScrollMessage& m) {
    if (m.ScrollCode == SB_ENDSCROLL) ScrollEnded();
    ScrollAxis(false, m.ScrollCode, m.Pos, 1);
}

void KWScrollingCanvas::SetBounds(int left, int top, int width, int height) {
    // Must be read before the base call changes the size. A mere move skips the bar placement and
    // content adjustment.
    bool sized = width != Width() || height != Height();
    TCustomControl::SetBounds(left, top, width, height);
    if (sized) {
        PlaceBars();
        AdjustToClient();
    }
}

void KWScrollingCanvas::AdjustToClient() {
    TPoint d = kw::AdjustToClient(ContentRect(), ClientWidth(), ClientHeight());
    if (d.x || d.y) ScrollBy(d.x, d.y);
    // Runs even when nothing had to move, so a derived control gets an end of action after each
    // resize.
    ScrollEnded();
}

void KWScrollingCanvas::wheelEvent(QWheelEvent* e) {
    wheel_.Take(e, [this](bool horizontal, int lines) {
        // One move of all the lines at once, then the end of the action, as a
        // scroll bar's line arrow would give them.
        ScrollAxis(horizontal, lines > 0 ? SB_LINEUP : SB_LINEDOWN, 0, std::abs(lines));
        ScrollEnded();
    });
}
