/*
 * A timer component and a bevelled panel. The timer's setters go through Update, which restarts
 * the QTimer from the current settings, and each timeout reaches OnTimer through the virtual
 * Timer. The panel's bevel and border widths feed both AlignControls, which insets the children,
 * and Paint, which draws the rings, so the two must agree on the sum.
 */
#include "platform/forms/ExtCtrls.h"

#include <QTimer>

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(std::make_unique<QTimer>()) {
    // Guard keeps an exception thrown by a handler from unwinding through Qt's event loop.
    QObject::connect(timer_.get(), &QTimer::timeout, [this] { plat::Guard([&] { Timer(); }); });
    Update();
}

TTimer::~TTimer() {
    MarkDestroying();
    timer_->stop();
}

void TTimer::SetEnabled(bool v) {
    if (v == enabled_) return;
    enabled_ = v;
    Update();
}

void TTimer::SetInterval(unsigned ms) {
    if (ms == interval_) return;
    interval_ = ms;
    Update();
}

void TTimer::Update() {
    timer_->stop();
    // Interval 0 means off here; a QTimer started with 0 would fire on every pass of the event
    // loop. A changed interval starts counting afresh.
    if (enabled_ && interval_ > 0) timer_->start(static_cast<int>(interval_));
}

void TTimer::Timer() {
    if (OnTimer) OnTimer(this);
}

// ---- panel ---------------------------------------------------------------------------
namespace plat {
void PaintClientEdge(TCanvas& c, int w, int h) {
    TRect r{0, 0, w, h};
    DrawEdge(c, r, EDGE_SUNKEN, BF_RECT);
}
}  // namespace plat

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner) {
    SetBounds(0, 0, 185, 41);
}

void TCustomPanel::SetBevelOuter(TBevelCut b) {
    bevelOuter_ = b;
    // Children are placed inside the bevel, so a change here moves them as well.
    Realign();
    Invalidate();
}
void TCustomPanel::SetBevelInner(TBevelCut b) {
    bevelInner_ = b;
    Realign();
    Invalidate();
}
void TCustomPanel::SetBevelWidth(int w) {
    bevelWidth_ = std::max(1, w);
    Realign();
    Invalidate();
}
void TCustomPanel::SetBorderWidth(int w) {
    borderWidth_ = std::max(0, w);
    Realign();
    Invalidate();
}
void TCustomPanel::SetBorderStyle(TBorderStyle b) {
    if (b == borderStyle_) return;
    borderStyle_ = b;
    // The border lies outside the client area, so the margins must be read again, not just the
    // children realigned.
    FrameChanged();
}
void TCustomPanel::SetAlignment(TAlignment a) {
    alignment_ = a;
    Invalidate();
}

TRect TCustomPanel::NonClientMargins() const {
    int e = borderStyle_ == bsSingle ? 2 : 0;
    return {e, e, e, e};
}

void TCustomPanel::PaintNonClient(TCanvas& c) { plat::PaintClientEdge(c, Width(), Height()); }

void TCustomPanel::AlignControls(TControl* control, TRect& rect) {
    int inset = borderWidth_;
    if (bevelOuter_ != bvNone) inset += bevelWidth_;
    if (bevelInner_ != bvNone) inset += bevelWidth_;
    // Border 3 with both bevels at width 2 insets by 7: a client area of 185 x 41 leaves 171 x 27
    // for aligned children.
    rect = rect.Inflated(-inset, -inset);
    TCustomControl::AlignControls(control, rect);
}

void TCustomPanel::Paint() {
    TCanvas& c = Canvas();
    TRect r = ClientRect();
    auto bevel = [&](TBevelCut cut) {
        if (cut == bvNone) return;
        TColor top = cut == bvLowered ? clBtnShadow : clBtnHighlight;
        TColor bottom = cut == bvLowered ? clBtnHighlight : clBtnShadow;
        // bvSpace takes up its width like the other bevels but is drawn in the panel's own colour,
        // so it doesn't show.
        if (cut == bvSpace) top = bottom = Color();
        plat::Frame3D(c, r, top, bottom, bevelWidth_);
    };
    bevel(bevelOuter_);
    r = r.Inflated(-borderWidth_, -borderWidth_);
    bevel(bevelInner_);
    c.Brush().SetColor(Color());
    c.FillRect(r);
    if (!Caption().empty()) {
        // A panel shows its caption as it stands (file names): no accelerators.
        unsigned flags = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                         (alignment_ == taCenter ? DT_CENTER : alignment_ == taRightJustify ? DT_RIGHT : DT_LEFT);
        c.Font().Assign(Font());
        c.DrawText(Caption(), r, flags);
    }
}
