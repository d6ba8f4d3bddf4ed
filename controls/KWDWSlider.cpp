#include "controls/KWDWSlider.h"

#include "controls/SliderLogic.h"
#include "controls/SliderStrip.h"

KWDWSlider::KWDWSlider(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(ControlStyle() | csCaptureMouse);
    SetBounds(0, 0, 20, 140);
}

KWDWSlider::~KWDWSlider() = default;

kw::ScaleLaw KWDWSlider::Law() const {
    switch (scale_) {
        case scLogarithmic: return kw::ScaleLaw::Log10;
        case scOctave: return kw::ScaleLaw::Log2;
        default: return kw::ScaleLaw::Linear;
    }
}

double KWDWSlider::Value() const { return kw::PositionToValue(position_, min_, max_, Law()); }

void KWDWSlider::SetValue(double v) {
    position_ = kw::ValueToPosition(v, min_, max_, Law());
    if (!IsLoading() && strip_) MoveThumb(false);
}

void KWDWSlider::SetMin(double v) {
    double value = Value();
    min_ = v;
    SetValue(value);
    Invalidate();
}

void KWDWSlider::SetMax(double v) {
    double value = Value();
    max_ = v;
    SetValue(value);
    Invalidate();
}

void KWDWSlider::SetScale(KWDWSliderScale s) {
    if (s == scale_) return;
    scale_ = s;
    if (!IsLoading() && strip_) MoveThumb(false);
    Invalidate();  // the ticks follow the scale
}

void KWDWSlider::SetOrientation(KWDWSliderOrientation o) {
    if (o == orientation_) return;
    orientation_ = o;
    strip_.reset();
    pressedStrip_.reset();
    Invalidate();
}

void KWDWSlider::SetTickStyle(TTickStyle s) {
    tickStyle_ = s;
    Invalidate();
}

void KWDWSlider::SetFrequency(double f) {
    frequency_ = f;
    if (tickStyle_ == tsAuto) Invalidate();
}

void KWDWSlider::SetEndTicks(bool v) {
    endTicks_ = v;
    Invalidate();
}

void KWDWSlider::AddTick(double v) {
    ticks_.insert(ticks_.begin(), v);
    Invalidate();
}

void KWDWSlider::ClearTicks() {
    ticks_.clear();
    Invalidate();
}

TSize KWDWSlider::StripSize() const {
    if (!strip_) return {};
    return {strip_->Width(), strip_->Height()};
}

TRect KWDWSlider::TrackRect() const {
    int t = TickMargin();
    return Vertical() ? TRect{t, 0, Width() - t, Height()} : TRect{0, t, Width(), Height() - t};
}

void KWDWSlider::MoveThumb(bool force) {
    bool changed;
    if (Vertical()) {
        int y = kw::SliderThumbOffsetVertical(position_, Height());
        changed = y != thumbOffsetY_;
        thumbOffsetY_ = y;
    } else {
        int x = kw::SliderThumbOffsetHorizontal(position_, Width());
        changed = x != thumbOffsetX_;
        thumbOffsetX_ = x;
    }
    if (changed || force) {
        TRect r = TrackRect();
        update(r.Left, r.Top, r.Width(), r.Height());
    }
}

void KWDWSlider::CheckStrips() {
    int t = TickMargin();
    int across = (Vertical() ? Width() : Height()) - 2 * t;
    int along = 2 * Length() - 9;
    TSize want = Vertical() ? TSize{across, along} : TSize{along, across};
    if (want.cx <= 0 || want.cy <= 0) {
        strip_.reset();
        pressedStrip_.reset();
        return;
    }
    if (strip_ && StripSize() == want) return;
    strip_ = std::make_unique<TBitmap>(want.cx, want.cy);
    pressedStrip_ = std::make_unique<TBitmap>(want.cx, want.cy);
    // The thumb sits one control length minus 10 into the strip.
    int start = Length() - 10;
    kw::PaintStrip(*strip_, Vertical(), start, kw::kSliderThumbLength, false);
    kw::PaintStrip(*pressedStrip_, Vertical(), start, kw::kSliderThumbLength, true);
}

void KWDWSlider::ShowThumb() {
    TBitmap* strip = pressed_ ? pressedStrip_.get() : strip_.get();
    if (!strip) return;
    int len = Length() - 2;  // the track inside its end rows
    int offset = Vertical() ? thumbOffsetY_ : thumbOffsetX_;
    // The top (vertical) or left (horizontal) end row keeps the channel's
    // inner edge unless the thumb lies against it.
    int skip = offset != Length() - 10 ? 1 : 0;
    kw::CopyStripSlice(Canvas(), *strip, Vertical(), TickMargin(), 1 + skip, offset + skip, len - skip);
}

void KWDWSlider::PaintTicks() {
    int travel = kw::SliderTravel(Length());
    auto at = [&](int k) { return Vertical() ? static_cast<int>(Height() - 6.5 - k) : static_cast<int>(k + 5.5); };
    if (endTicks_) {
        kw::PaintTick(Canvas(), Vertical(), at(0), Width(), Height(), true);
        kw::PaintTick(Canvas(), Vertical(), at(travel), Width(), Height(), true);
    }
    for (int k : kw::TrackTickOffsets(tickStyle_, min_, max_, frequency_, ticks_, Law(), travel))
        kw::PaintTick(Canvas(), Vertical(), at(k), Width(), Height(), false);
}

void KWDWSlider::Paint() {
    kw::PaintTrackFrame(Canvas(), TrackRect());
    CheckStrips();
    MoveThumb(true);
    ShowThumb();
    if (tickStyle_ != tsNone) PaintTicks();
}

void KWDWSlider::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft) return;
    lastX_ = x;
    lastY_ = y;
    dragging_ = true;
    pressed_ = true;
    MoveThumb(true);
}

void KWDWSlider::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    // Only a drag that a left press started moves the value: another button
    // would jump by the distance since that last press.
    if (!MouseCapture() || !dragging_) return;
    int d = Vertical() ? lastY_ - y : x - lastX_;
    double p = position_ + kw::SliderDragStep(d, Length(), plat::IsKeyDown(VK_CONTROL));
    position_ = p < 0 ? 0 : p > 1 ? 1 : p;
    if (OnChange) OnChange(this, Value());
    lastX_ = x;
    lastY_ = y;
    pressed_ = true;
    MoveThumb(false);
}

void KWDWSlider::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft) return;
    dragging_ = false;
    pressed_ = false;
    MoveThumb(true);
}
