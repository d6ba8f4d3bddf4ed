#pragma once
// The track of the slider and the range slider: a sunken channel, with a tick
// margin on both sides while ticks show, whose thumbs are shown as slices of
// two strips (normal and pressed) drawn once for the control's size. A derived
// control lays out its strips, copies its slices and places its ticks.
#include <memory>

#include "controls/ValueControl.h"

class KWTrackControl : public KWValueControl {
public:
    ~KWTrackControl() override;

    bool EndTicks() const { return endTicks_; }
    void SetEndTicks(bool v);
    // 0 x 0 before the first paint.
    TSize StripSize() const;

protected:
    explicit KWTrackControl(TComponent* owner);

    bool Vertical() const { return vertical_; }
    // Drops the strips: the next paint draws them for the new direction.
    void SetVertical(bool v);
    int Length() const { return Vertical() ? Height() : Width(); }
    int TickMargin() const { return TickStyle() != tsNone ? 5 : 0; }
    TRect TrackRect() const;
    void RedrawTrack();
    // None before the first paint, or while the control is too small for one.
    bool HasStrips() const { return strip_ != nullptr; }
    TBitmap* Strip(bool pressed) const { return pressed ? pressedStrip_.get() : strip_.get(); }

    // A strip `along` pixels long with the raised thumb at
    // thumbStart..thumbStart+thumbLength-1 along it; across, it fills the track.
    struct StripLayout {
        int along, thumbStart, thumbLength;
    };
    virtual StripLayout Strips() const = 0;
    virtual void ShowThumbs() = 0;
    // The thumb's travel in pixels, and where along the control the tick at
    // offset k of the travel is drawn.
    virtual int Travel() const = 0;
    virtual int TickAt(int k) const = 0;

    void Paint() override;

private:
    void CheckStrips();
    void PaintTicks();

    bool endTicks_ = true;
    bool vertical_ = true;
    std::unique_ptr<TBitmap> strip_, pressedStrip_;
};
