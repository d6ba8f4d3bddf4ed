#pragma once
// The one-thumb slider of the editors: a value between Min and Max on a
// linear, logarithmic or octave scale, dragged along a vertical or horizontal
// track. The track with its thumb is drawn once into a strip twice the
// control's length; showing the thumb is one copy of a slice of it.
#include "controls/TrackControl.h"
#include "controls/ValueEvents.h"

enum KWDWSliderScale { scLinear, scLogarithmic, scOctave };
enum KWDWSliderOrientation { soHorizontal, soVertical };
// A scale is its law: both list linear, log10 and log2 in that order.
static_assert(scLogarithmic == int(kw::ScaleLaw::Log10) && scOctave == int(kw::ScaleLaw::Log2));

class KWDWSlider : public KWTrackControl {
public:
    explicit KWDWSlider(TComponent* owner);
    ~KWDWSlider() override;

    double Value() const { return ValueAt(position_); }
    // Moves the thumb; never fires OnChange.
    void SetValue(double v);
    double Position() const { return position_; }
    KWDWSliderOrientation Orientation() const { return Vertical() ? soVertical : soHorizontal; }
    void SetOrientation(KWDWSliderOrientation o) { SetVertical(o == soVertical); }
    KWDWSliderScale Scale() const { return static_cast<KWDWSliderScale>(Law()); }
    void SetScale(KWDWSliderScale s);

    // As last shown: the slice offsets into the strips and whether the
    // pressed thumb shows.
    int ThumbOffsetX() const { return thumbOffsetX_; }
    int ThumbOffsetY() const { return thumbOffsetY_; }
    bool ThumbPressed() const { return pressed_; }

    TValueChangeEvent OnChange;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeepValues(double oldMin, double oldMax) override;
    StripLayout Strips() const override;
    void ShowThumbs() override;
    int Travel() const override;
    int TickAt(int k) const override;

private:
    // Recomputes the thumb offset; repaints the track when it changed or when forced.
    void MoveThumb(bool force);

    double position_ = 0;
    int lastX_ = 0, lastY_ = 0;
    int thumbOffsetY_ = 0, thumbOffsetX_ = 0;
    bool dragging_ = false;  // a left press started a drag
    bool pressed_ = false;
};
