#include "controls/KWDWSlider.h"

#include "controls/SliderLogic.h"
#include "controls/SliderStrip.h"

KWDWSlider::KWDWSlider(TComponent* owner) : KWTrackControl(owner) {
    SetControlStyle(ControlStyle() | csCaptureMouse);
    SetBounds(0, 0, 20, 140);
}

KWDWSlider::~KWDWSlider() = default;

void KWDWSlider::SetValue(double v) {
    position_ = PositionOf(v);
    if (!IsLoading() && HasStrips()) MoveThumb(false);
}

void KWDWSlider::KeepValues(double oldMin, double oldMax) {
    SetValue(kw::PositionToValue(position_, oldMin, oldMax, Law()));
}

void KWDWSlider::SetScale(KWDWSliderScale s) {
    // The position stays; the ticks follow the new law.
    if (SetLaw(static_cast<kw::ScaleLaw>(s)) && !IsLoading() && HasStrips()) MoveThumb(false);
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
    if (changed || force) RedrawTrack();
}

// The thumb sits one control length minus 10 into the strip.
KWTrackControl::StripLayout KWDWSlider::Strips() const {
    return {2 * Length() - 9, Length() - 10, kw::kSliderThumbLength};
}

void KWDWSlider::ShowThumbs() {
    MoveThumb(true);
    TBitmap* strip = Strip(pressed_);
    if (!strip) return;
    int len = Length() - 2;  // the track inside its end rows
    int offset = Vertical() ? thumbOffsetY_ : thumbOffsetX_;
    // The top (vertical) or left (horizontal) end row keeps the channel's
    // inner edge unless the thumb lies against it.
    int skip = offset != Length() - 10 ? 1 : 0;
    kw::CopyStripSlice(Canvas(), *strip, Vertical(), TickMargin(), 1 + skip, offset + skip, len - skip);
}

int KWDWSlider::Travel() const { return kw::SliderTravel(Length()); }

int KWDWSlider::TickAt(int k) const {
    return Vertical() ? static_cast<int>(Height() - 6.5 - k) : static_cast<int>(k + 5.5);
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
