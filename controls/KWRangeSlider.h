#pragma once
// A range (a low and a high value) on one track with two thumbs. A drag moves
// the grabbed thumb, or the whole range from the track; Shift and Alt choose
// other combinations (Shift+Alt widens or narrows the range symmetrically).
#include <functional>
#include <memory>
#include <vector>

#include "controls/SliderLogic.h"
#include "controls/ValueLaw.h"
#include "platform/forms/Controls.h"

enum KWRangeSliderScale { rscLinear, rscLogarithmic, rscOctave };
enum KWRangeSliderOrientation { rsHorizontal, rsVertical };

using TRangeChangeEvent = std::function<void(TObject* Sender, double val0, double val1)>;

class KWRangeSlider : public TCustomControl {
public:
    explicit KWRangeSlider(TComponent* owner);
    ~KWRangeSlider() override;

    double Min() const { return min_; }
    void SetMin(double v);
    double Max() const { return max_; }
    void SetMax(double v);
    double Value0() const;
    double Value1() const;
    // Never fire OnChange and never reorder: the caller keeps Value0 <= Value1.
    void SetValue0(double v);
    void SetValue1(double v);
    double Position0() const { return position0_; }
    double Position1() const { return position1_; }
    double Frequency() const { return frequency_; }
    void SetFrequency(double f);
    TTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle s);
    bool EndTicks() const { return endTicks_; }
    void SetEndTicks(bool v);
    KWRangeSliderOrientation Orientation() const { return orientation_; }
    void SetOrientation(KWRangeSliderOrientation o);
    KWRangeSliderScale Scale() const { return scale_; }
    void SetScale(KWRangeSliderScale s);
    void AddTick(double v);  // at the front of the list
    void ClearTicks();
    const std::vector<double>& Ticks() const { return ticks_; }

    kw::RangeGrab Grabbed() const { return grabbed_; }
    // Which thumbs show pressed, and the strip size (0 x 0 before the first paint).
    bool LowerPressed() const { return lowerPressed_; }
    bool UpperPressed() const { return upperPressed_; }
    TSize StripSize() const;

    TRangeChangeEvent OnChange;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void KeyUp(std::uint16_t& key, TShiftState shift) override;
    void Paint() override;

private:
    bool Vertical() const { return orientation_ == rsVertical; }
    int Length() const { return Vertical() ? Height() : Width(); }
    int TickMargin() const { return tickStyle_ != tsNone ? 5 : 0; }
    kw::ScaleLaw Law() const;
    void SetPressedLook(bool shift, bool alt);
    void RedrawThumbs();
    void CheckStrips();
    // Copies the control's pixels u0..u1 along the track (from the low end)
    // from the strip, shifted by `shift` into it.
    void ShowPiece(TBitmap& strip, int u0, int u1, int shift);
    void ShowThumbs();
    void PaintTicks();

    double min_ = 0, max_ = 1;
    double position0_ = 0, position1_ = 0;
    TTickStyle tickStyle_ = tsNone;
    std::vector<double> ticks_;
    double frequency_ = 1.0;
    bool endTicks_ = true;
    KWRangeSliderOrientation orientation_ = rsVertical;
    KWRangeSliderScale scale_ = rscLinear;
    int lastX_ = 0, lastY_ = 0;
    kw::RangeGrab grabbed_ = kw::RangeGrab::None;
    bool dragging_ = false;  // a left press started a drag
    bool lowerPressed_ = false, upperPressed_ = false;
    std::unique_ptr<TBitmap> strip_, pressedStrip_;
};
