#include "controls/KWRangeSlider.h"

#include <algorithm>

#include "controls/SliderStrip.h"

KWRangeSlider::KWRangeSlider(TComponent* owner) : KWTrackControl(owner) {
    SetControlStyle(ControlStyle() | csCaptureMouse);
    // It takes the focus on a press, to see Shift and Alt change during a drag.
    setFocusPolicy(Qt::ClickFocus);
    SetBounds(0, 0, 35, 111);
}

KWRangeSlider::~KWRangeSlider() = default;

void KWRangeSlider::SetValue0(double v) {
    position0_ = PositionOf(v);
    if (!IsLoading() && HasStrips()) RedrawTrack();
}

void KWRangeSlider::SetValue1(double v) {
    position1_ = PositionOf(v);
    if (!IsLoading() && HasStrips()) RedrawTrack();
}

void KWRangeSlider::KeepValues(double oldMin, double oldMax) {
    double v0 = kw::PositionToValue(position0_, oldMin, oldMax, Law());
    double v1 = kw::PositionToValue(position1_, oldMin, oldMax, Law());
    SetValue0(v0);
    SetValue1(v1);
}

void KWRangeSlider::SetPressedLook(bool shift, bool alt) {
    kw::RangeMoves m = kw::RangeDragMoves(grabbed_, shift, alt);
    bool lower = m.lower != 0, upper = m.upper != 0;
    if (lower == lowerPressed_ && upper == upperPressed_) return;
    lowerPressed_ = lower;
    upperPressed_ = upper;
    RedrawTrack();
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
    RedrawTrack();
}

void KWRangeSlider::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseUp(button, shift, x, y);
    if (button != mbLeft) return;
    dragging_ = false;
    lowerPressed_ = upperPressed_ = false;
    RedrawTrack();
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

// The thumb lies at L - 8 .. L - 2 along the strip from its low end; a
// vertical strip runs upwards.
KWTrackControl::StripLayout KWRangeSlider::Strips() const {
    int along = 2 * Length() - 7;
    int lowEnd = Length() - 8;
    int start = Vertical() ? along - 1 - (lowEnd + kw::kRangeThumbLength - 1) : lowEnd;
    return {along, start, kw::kRangeThumbLength};
}

void KWRangeSlider::ShowPiece(TBitmap& strip, int u0, int u1, int shift) {
    if (u1 < u0) return;
    int count = u1 - u0 + 1;
    if (Vertical()) {
        int along = Strips().along;
        kw::CopyStripSlice(Canvas(), strip, true, TickMargin(), Length() - 1 - u1, along - 1 - (u1 + shift), count);
    } else {
        kw::CopyStripSlice(Canvas(), strip, false, TickMargin(), u0, u0 + shift, count);
    }
}

void KWRangeSlider::ShowThumbs() {
    if (!HasStrips()) return;
    int L = Length(), travel = Travel();
    int o0 = kw::RangeLowerThumbStart(position0_, L) - 1;
    int o1 = kw::RangeUpperThumbStart(position1_, L) - 8;
    // Two pieces of track: up to the end of the lower thumb, and the rest.
    int m = std::min(o0, o1) + kw::kRangeThumbLength;
    // The channel's inner edge at the top (vertical) or the left
    // (horizontal) shows where no thumb lies against it.
    bool lowEndOpen = o0 > 0, highEndOpen = o1 < travel;
    int a0 = (!Vertical() && lowEndOpen) ? 2 : 1;
    int b1 = (Vertical() && highEndOpen) ? L - 3 : L - 2;
    ShowPiece(*Strip(lowerPressed_), a0, m, L - 9 - o0);
    ShowPiece(*Strip(upperPressed_), m + 1, b1, L - 16 - o1);
}

int KWRangeSlider::Travel() const { return kw::RangeTravel(Length()); }

int KWRangeSlider::TickAt(int k) const { return Vertical() ? Height() - k - 9 : k + 7; }
