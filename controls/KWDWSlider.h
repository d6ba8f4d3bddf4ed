#pragma once
// The one-thumb slider of the editors: a value between Min and Max on a
// linear, logarithmic or octave scale, dragged along a vertical or horizontal
// track. The track with its thumb is drawn once into a strip twice the
// control's length; showing the thumb is one copy of a slice of it.
#include <memory>
#include <vector>

#include "controls/ValueEvents.h"
#include "controls/ValueLaw.h"
#include "platform/forms/Controls.h"

enum KWDWSliderScale { scLinear, scLogarithmic, scOctave };
enum KWDWSliderOrientation { soHorizontal, soVertical };

class KWDWSlider : public TCustomControl {
public:
    explicit KWDWSlider(TComponent* owner);
    ~KWDWSlider() override;

    double Min() const { return min_; }
    void SetMin(double v);
    double Max() const { return max_; }
    void SetMax(double v);
    double Value() const;
    // Moves the thumb; never fires OnChange.
    void SetValue(double v);
    double Position() const { return position_; }
    double Frequency() const { return frequency_; }
    void SetFrequency(double f);
    TTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle s);
    bool EndTicks() const { return endTicks_; }
    void SetEndTicks(bool v);
    KWDWSliderOrientation Orientation() const { return orientation_; }
    void SetOrientation(KWDWSliderOrientation o);
    KWDWSliderScale Scale() const { return scale_; }
    void SetScale(KWDWSliderScale s);
    void AddTick(double v);  // at the front of the list
    void ClearTicks();
    const std::vector<double>& Ticks() const { return ticks_; }

    // As last shown: the slice offsets into the strips, the strip size
    // (0 x 0 before the first paint) and whether the pressed thumb shows.
    int ThumbOffsetX() const { return thumbOffsetX_; }
    int ThumbOffsetY() const { return thumbOffsetY_; }
    TSize StripSize() const;
    bool ThumbPressed() const { return pressed_; }

    TValueChangeEvent OnChange;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint() override;

private:
    bool Vertical() const { return orientation_ == soVertical; }
    int Length() const { return Vertical() ? Height() : Width(); }
    int TickMargin() const { return tickStyle_ != tsNone ? 5 : 0; }
    kw::ScaleLaw Law() const;
    TRect TrackRect() const;
    // Recomputes the thumb offset; repaints the track when it changed or when forced.
    void MoveThumb(bool force);
    void CheckStrips();
    void ShowThumb();
    void PaintTicks();

    double min_ = 0, max_ = 1;
    double position_ = 0;
    TTickStyle tickStyle_ = tsNone;
    std::vector<double> ticks_;
    double frequency_ = 1.0;
    bool endTicks_ = true;
    KWDWSliderOrientation orientation_ = soVertical;
    KWDWSliderScale scale_ = scLinear;
    int lastX_ = 0, lastY_ = 0;
    int thumbOffsetY_ = 0, thumbOffsetX_ = 0;
    std::unique_ptr<TBitmap> strip_, pressedStrip_;
    bool dragging_ = false;  // a left press started a drag
    bool pressed_ = false;
};
