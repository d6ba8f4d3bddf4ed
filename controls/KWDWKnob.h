#pragma once
// The rotary knob of the editors: a value between Min and Max on a linear or
// logarithmic scale, changed by dragging up and down.
#include <array>
#include <functional>
#include <vector>

#include "controls/ValueEvents.h"
#include "controls/ValueLaw.h"
#include "platform/forms/Controls.h"

enum KWDWKnobScale { ksLinear, ksLogarithmic };

class KWDWKnob : public TCustomControl {
public:
    explicit KWDWKnob(TComponent* owner);

    double Min() const { return min_; }
    void SetMin(double v);
    double Max() const { return max_; }
    void SetMax(double v);
    double Value() const;
    // Moves the pointer; OnChange(v) when the position changed and the owner
    // is not loading, with v as passed.
    void SetValue(double v);
    double Position() const { return position_; }
    double Frequency() const { return frequency_; }
    void SetFrequency(double f);
    TTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle s);
    KWDWKnobScale Scale() const { return scale_; }
    void SetScale(KWDWKnobScale s);
    void AddTick(double v);  // at the front of the list
    void ClearTicks();
    const std::vector<double>& Ticks() const { return ticks_; }
    int TickLength() const { return tickLength_; }

    // As last painted.
    TRect DialRect() const { return dialRect_; }
    const std::array<TPoint, 4>& PointerPolygon() const { return pointer_; }
    bool PointerDrawn() const { return pointer_[0].x != -1; }

    TValueChangeEvent OnChange;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void Paint() override;

private:
    kw::ScaleLaw Law() const { return scale_ == ksLogarithmic ? kw::ScaleLaw::Log10 : kw::ScaleLaw::Linear; }
    void DrawTick(double value, const TRect& dial, int length);
    void DrawPointer();

    int lastX_ = 0, lastY_ = 0;
    std::array<TPoint, 4> pointer_{TPoint{-1, 0}, TPoint{}, TPoint{}, TPoint{}};
    TRect dialRect_;
    int tickLength_ = 4;
    std::vector<double> ticks_;
    double position_ = 0;
    double min_ = 0, max_ = 1;
    TTickStyle tickStyle_ = tsNone;
    double frequency_ = 1.0;
    KWDWKnobScale scale_ = ksLinear;
};
