/*
 * Paints a track with its thumbs and ticks, keeping the two strips from one paint to the next.
 * Each paint draws the frame, brings the strips up to date, lets the derived control copy its
 * slices through ShowThumbs, and adds the ticks last. The strips must be checked before
 * ShowThumbs, which reads them.
 */
#include "controls/TrackControl.h"

#include "controls/SliderStrip.h"

KWTrackControl::KWTrackControl(TComponent* owner) : KWValueControl(owner) {}

KWTrackControl::~KWTrackControl() = default;

void KWTrackControl::SetEndTicks(bool v) {
    endTicks_ = v;
    Invalidate();
}

void KWTrackControl::SetVertical(bool v) {
    if (v == vertical_) return;
    vertical_ = v;
    // The size check in CheckStrips cannot notice a change of direction when both layouts come out
    // equal, say 20 x 20, so the strips are dropped here.
    strip_.reset();
    pressedStrip_.reset();
    Invalidate();
}

TSize KWTrackControl::StripSize() const {
    if (!strip_) return {};
    return {strip_->Width(), strip_->Height()};
}

TRect KWTrackControl::TrackRect() const {
    int t = TickMargin();
    return Vertical() ? TRect{t, 0, Width() - t, Height()} : TRect{0, t, Width(), Height() - t};
}

void KWTrackControl::RedrawTrack() {
    TRect r = TrackRect();
    update(r.Left, r.Top, r.Width(), r.Height());
}

void KWTrackControl::CheckStrips() {
    StripLayout s = Strips();
    // A control 30 pixels across has a strip of 20 while ticks show, and of 30 without them.
    int across = (Vertical() ? Width() : Height()) - 2 * TickMargin();
    TSize want = Vertical() ? TSize{across, s.along} : TSize{s.along, across};
    // ShowThumbs is still called after this, so it has to cope with null strips.
    if (want.cx <= 0 || want.cy <= 0) {
        strip_.reset();
        pressedStrip_.reset();
        return;
    }
    // Only the size is compared: a layout that moves or resizes the thumb within the same strip
    // size would not be repainted.
    if (strip_ && StripSize() == want) return;
    strip_ = std::make_unique<TBitmap>(want.cx, want.cy);
    pressedStrip_ = std::make_unique<TBitmap>(want.cx, want.cy);
    kw::PaintStrip(*strip_, Vertical(), s.thumbStart, s.thumbLength, false);
    kw::PaintStrip(*pressedStrip_, Vertical(), s.thumbStart, s.thumbLength, true);
}

void KWTrackControl::PaintTicks() {
    int travel = Travel();
    auto tick = [&](int k, bool end) { kw::PaintTick(Canvas(), Vertical(), TickAt(k), Width(), Height(), end); };
    if (endTicks_) {
        tick(0, true);
        tick(travel, true);
    }
    // A listed tick at Min or Max comes out at an end offset too; it is shorter than the end tick
    // and drawn on the same pixels.
    for (int k : kw::TrackTickOffsets(TickStyle(), Min(), Max(), Frequency(), Ticks(), Law(), travel)) tick(k, false);
}

void KWTrackControl::Paint() {
    kw::PaintTrackFrame(Canvas(), TrackRect());
    CheckStrips();
    ShowThumbs();
    if (TickStyle() != tsNone) PaintTicks();
}
