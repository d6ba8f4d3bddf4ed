#pragma once
// A range (a low and a high value) on one track with two thumbs. A drag moves
// the grabbed thumb, or the whole range from the track; Shift and Alt choose
// other combinations (Shift+Alt widens or narrows the range symmetrically).
#include <functional>

#include "controls/SliderLogic.h"
#include "controls/TrackControl.h"

enum KWRangeSliderScale { rscLinear, rscLogarithmic, rscOctave };
enum KWRangeSliderOrientation { rsHorizontal, rsVertical };
// A scale is its law: both list linear, log10 and log2 in that order.
static_assert(rscLogarithmic == int(kw::ScaleLaw::Log10) && rscOctave == int(kw::ScaleLaw::Log2));

using TRangeChangeEvent = std::function<void(TObject* Sender, double val0, double val1)>;

class KWRangeSlider : public KWTrackControl {
public:
    explicit KWRangeSlider(TComponent* owner);
    ~KWRangeSlider() override;

    double Value0() const { return ValueAt(position0_); }
    double Value1() const { return ValueAt(position1_); }
    // Never fire OnChange and never reorder: the caller keeps Value0 <= Value1.
    void SetValue0(double v);
    void SetValue1(double v);
    double Position0() const { return position0_; }
    double Position1() const { return position1_; }
    KWRangeSliderOrientation Orientation() const { return Vertical() ? rsVertical : rsHorizontal; }
    void SetOrientation(KWRangeSliderOrientation o) { SetVertical(o == rsVertical); }
    KWRangeSliderScale Scale() const { return static_cast<KWRangeSliderScale>(Law()); }
    void SetScale(KWRangeSliderScale s) { SetLaw(static_cast<kw::ScaleLaw>(s)); }

    kw::RangeGrab Grabbed() const { return grabbed_; }
    // Which thumbs show pressed.
    bool LowerPressed() const { return lowerPressed_; }
    bool UpperPressed() const { return upperPressed_; }

    TRangeChangeEvent OnChange;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyUp(std::uint16_t& key, TShiftState shift) override;
    void KeepValues(double oldMin, double oldMax) override;
    StripLayout Strips() const override;
    void ShowThumbs() override;
    int Travel() const override;
    int TickAt(int k) const override;

private:
    void SetPressedLook(bool shift, bool alt);
    // Copies the control's pixels u0..u1 along the track (from the low end)
    // from the strip, shifted by `shift` into it.
    void ShowPiece(TBitmap& strip, int u0, int u1, int shift);

    double position0_ = 0, position1_ = 0;
    int lastX_ = 0, lastY_ = 0;
    kw::RangeGrab grabbed_ = kw::RangeGrab::None;
    bool dragging_ = false;  // a left press started a drag
    bool lowerPressed_ = false, upperPressed_ = false;
};
