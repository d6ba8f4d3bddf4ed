#pragma once
// What the knob, the slider and the range slider have in common: the bounds,
// the law between a position (0..1) and a value, and the tick settings. Each
// control keeps its own positions; a new bound keeps the values, so the
// positions move.
#include <vector>

#include "controls/ValueLaw.h"
#include "platform/forms/Controls.h"

class KWValueControl : public TCustomControl {
public:
    double Min() const { return min_; }
    void SetMin(double v);
    double Max() const { return max_; }
    void SetMax(double v);
    double Frequency() const { return frequency_; }
    void SetFrequency(double f);
    TTickStyle TickStyle() const { return tickStyle_; }
    void SetTickStyle(TTickStyle s);
    void AddTick(double v);  // at the front of the list
    void ClearTicks();
    const std::vector<double>& Ticks() const { return ticks_; }

protected:
    explicit KWValueControl(TComponent* owner) : TCustomControl(owner) {}

    kw::ScaleLaw Law() const { return law_; }
    // Repaints on a change; false, and nothing done, when the law is the same.
    bool SetLaw(kw::ScaleLaw law);
    double ValueAt(double position) const { return kw::PositionToValue(position, min_, max_, law_); }
    double PositionOf(double value) const { return kw::ValueToPosition(value, min_, max_, law_); }
    // Min or Max has just changed: the control sets its values again as they
    // read under the old bounds, with its own SetValue and whatever that fires.
    virtual void KeepValues(double oldMin, double oldMax) = 0;

private:
    void ChangeBounds(double min, double max);

    double min_ = 0, max_ = 1;
    kw::ScaleLaw law_ = kw::ScaleLaw::Linear;
    TTickStyle tickStyle_ = tsNone;
    double frequency_ = 1.0;
    std::vector<double> ticks_;
};
