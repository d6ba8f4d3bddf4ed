#include "controls/KWRangeSlider.h"

#include <algorithm>

#include "controls/SliderStrip.h"

KWRangeSlider::KWRangeSlider(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(ControlStyle() | csCaptureMouse);
    // It takes the focus on a press, to see Shift and Alt change during a drag.
    setFocusPolicy(Qt::ClickFocus);
    SetBounds(0, 0, 35, 111);
}

KWRangeSlider::~KWRangeSlider() = default;

kw::ScaleLaw KWRangeSlider::Law() const {
    switch (scale_) {
        case rscLogarithmic: return kw::ScaleLaw::Log10;
        case rscOctave: return kw::ScaleLaw::Log2;
        default: return kw::ScaleLaw::Linear;
    }
}

double KWRangeSlider::Value0() const { return kw::PositionToValue(position0_, min_, max_, Law()); }
double KWRangeSlider::Value1() const { return kw::PositionToValue(position1_, min_, max_, Law()); }

void KWRangeSlider::SetValue0(double v) {
    position0_ = kw::ValueToPosition(v, min_, max_, Law());
    if (!IsLoading() && strip_) RedrawThumbs();
}

void KWRangeSlider::SetValue1(double v) {
    position1_ = kw::ValueToPosition(v, min_, max_, Law());
    if (!IsLoading() && strip_) RedrawThumbs();
}

void KWRangeSlider::SetMin(double v) {
    double v0 = Value0(), v1 = Value1();
    min_ = v;
    SetValue0(v0);
    SetValue1(v1);
    Invalidate();
}

void KWRangeSlider::SetMax(double v) {
    double v0 = Value0(), v1 = Value1();
    max_ = v;
    SetValue0(v0);
    SetValue1(v1);
    Invalidate();
}

void KWRangeSlider::SetScale(KWRangeSliderScale s) {
    if (s == scale_) return;
    scale_ = s;
    Invalidate();
}

void KWRangeSlider::SetOrientation(KWRangeSliderOrientation o) {
    if (o == orientation_) return;
    orientation_ = o;
    strip_.reset();
    pressedStrip_.reset();
    Invalidate();
}

void KWRangeSlider::SetTickStyle(TTickStyle s) {
    tickStyle_ = s;
    Invalidate();
}

void KWRangeSlider::SetFrequency(double f) {
    frequency_ = f;
    if (tickStyle_ == tsAuto) Invalidate();
}

void KWRangeSlider::SetEndTicks(bool v) {
    endTicks_ = v;
    Invalidate();
}

void KWRangeSlider::AddTick(double v) {
    ticks_.insert(ticks_.begin(), v);
    Invalidate();
}

void KWRangeSlider::ClearTicks() {
    ticks_.clear();
    Invalidate();
}

TSize KWRangeSlider::StripSize() const {
    if (!strip_) return {};
    return {strip_->Width(), strip_->Height()};
}

void KWRangeSlider::RedrawThumbs() {
    int t = TickMargin();
    if (Vertical()) update(t, 0, Width() - 2 * t, Height());
    else update(0, t, Width(), Height() - 2 * t);
}

void KWRangeSlider::SetPressedLook(bool shift, bool alt) {
    kw::RangeMoves m = kw::RangeDragMoves(grabbed_, shift, alt);
    bool lower = m.lower != 0, upper = m.upper != 0;
    if (lower == lowerPressed_ && upper == upperPressed_) return;
    lowerPressed_ = lower;
    upperPressed_ = upper;
    RedrawThumbs();
}

void KWRangeSlider::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    lastX_ = x;
    lastY_ = y;
    double d = Vertical() ? Height() - y : x;
    grabbed_ = kw::RangeGrabAt(d, position0_, position1_, Length());
    dragging_ = true;
    SetPressedLook(plat::IsKeyDown(VK_SHIFT), plat::IsKeyDown(VK_MENU));
    SetFocus();
}

void KWRangeSlider::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!MouseCapture() || !dragging_) return;
    int d = Vertical() ? lastY_ - y : x - lastX_;
    double m = static_cast<double>(d) / kw::RangeTravel(Length()) * (plat::IsKeyDown(VK_CONTROL) ? 0.1 : 1.0);
    bool sh = plat::IsKeyDown(VK_SHIFT), alt = plat::IsKeyDown(VK_MENU);
    kw::RangeMoves moves = kw::RangeDragMoves(grabbed_, sh, alt);
    kw::ApplyRangeDeltas(position0_, position1_, moves.lower * m, moves.upper * m);
    if (OnChange) OnChange(this, Value0(), Value1());
    lastX_ = x;
    lastY_ = y;
    SetPressedLook(sh, alt);
    RedrawThumbs();
}

void KWRangeSlider::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft) return;
    dragging_ = false;
    lowerPressed_ = upperPressed_ = false;
    RedrawThumbs();
}

// A modifier key going down or up during a drag changes which thumbs the
// drag will move: show that at once. The key event's own modifiers may not
// yet hold the key itself.
void KWRangeSlider::KeyDown(std::uint16_t& key, TShiftState shift) {
    TCustomControl::KeyDown(key, shift);
    if (!MouseCapture() || !dragging_) return;
    bool sh = key == VK_SHIFT || plat::IsKeyDown(VK_SHIFT);
    bool alt = key == VK_MENU || plat::IsKeyDown(VK_MENU);
    SetPressedLook(sh, alt);
}

void KWRangeSlider::KeyUp(std::uint16_t& key, TShiftState shift) {
    TCustomControl::KeyUp(key, shift);
    if (!MouseCapture() || !dragging_) return;
    bool sh = key != VK_SHIFT && plat::IsKeyDown(VK_SHIFT);
    bool alt = key != VK_MENU && plat::IsKeyDown(VK_MENU);
    SetPressedLook(sh, alt);
}

void KWRangeSlider::CheckStrips() {
    int t = TickMargin();
    int across = (Vertical() ? Width() : Height()) - 2 * t;
    int along = 2 * Length() - 7;
    TSize want = Vertical() ? TSize{across, along} : TSize{along, across};
    if (want.cx <= 0 || want.cy <= 0 || Length() < 3) {
        strip_.reset();
        pressedStrip_.reset();
        return;
    }
    if (strip_ && StripSize() == want) return;
    strip_ = std::make_unique<TBitmap>(want.cx, want.cy);
    pressedStrip_ = std::make_unique<TBitmap>(want.cx, want.cy);
    // The thumb lies at L - 8 .. L - 2 along the strip from its low end; a
    // vertical strip runs upwards.
    int lowEnd = Length() - 8;
    int start = Vertical() ? along - 1 - (lowEnd + kw::kRangeThumbLength - 1) : lowEnd;
    kw::PaintStrip(*strip_, Vertical(), start, kw::kRangeThumbLength, false);
    kw::PaintStrip(*pressedStrip_, Vertical(), start, kw::kRangeThumbLength, true);
}

void KWRangeSlider::ShowPiece(TBitmap& strip, int u0, int u1, int shift) {
    if (u1 < u0) return;
    int count = u1 - u0 + 1;
    if (Vertical()) {
        int along = 2 * Length() - 7;
        kw::CopyStripSlice(Canvas(), strip, true, TickMargin(), Length() - 1 - u1, along - 1 - (u1 + shift), count);
    } else {
        kw::CopyStripSlice(Canvas(), strip, false, TickMargin(), u0, u0 + shift, count);
    }
}

void KWRangeSlider::ShowThumbs() {
    if (!strip_) return;
    int L = Length(), travel = kw::RangeTravel(L);
    int o0 = kw::RangeLowerThumbStart(position0_, L) - 1;
    int o1 = kw::RangeUpperThumbStart(position1_, L) - 8;
    // Two pieces of track: up to the end of the lower thumb, and the rest.
    int m = std::min(o0, o1) + kw::kRangeThumbLength;
    // The channel's inner edge at the top (vertical) or the left
    // (horizontal) shows where no thumb lies against it.
    bool lowEndOpen = o0 > 0, highEndOpen = o1 < travel;
    int a0 = (!Vertical() && lowEndOpen) ? 2 : 1;
    int b1 = (Vertical() && highEndOpen) ? L - 3 : L - 2;
    ShowPiece(lowerPressed_ ? *pressedStrip_ : *strip_, a0, m, L - 9 - o0);
    ShowPiece(upperPressed_ ? *pressedStrip_ : *strip_, m + 1, b1, L - 16 - o1);
}

void KWRangeSlider::PaintTicks() {
    int travel = kw::RangeTravel(Length());
    auto at = [&](int k) { return Vertical() ? Height() - k - 9 : k + 7; };
    if (endTicks_) {
        kw::PaintTick(Canvas(), Vertical(), at(0), Width(), Height(), true);
        kw::PaintTick(Canvas(), Vertical(), at(travel), Width(), Height(), true);
    }
    for (int k : kw::TrackTickOffsets(tickStyle_, min_, max_, frequency_, ticks_, Law(), travel))
        kw::PaintTick(Canvas(), Vertical(), at(k), Width(), Height(), false);
}

void KWRangeSlider::Paint() {
    int t = TickMargin();
    TRect track = Vertical() ? TRect{t, 0, Width() - t, Height()} : TRect{0, t, Width(), Height() - t};
    kw::PaintTrackFrame(Canvas(), track);
    CheckStrips();
    ShowThumbs();
    if (tickStyle_ != tsNone) PaintTicks();
}
