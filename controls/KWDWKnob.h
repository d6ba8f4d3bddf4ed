#pragma once
// The rotary knob of the editors: a value between Min and Max on a linear or
// logarithmic scale, changed by dragging up and down.
#include <array>

#include "controls/ValueControl.h"
#include "controls/ValueEvents.h"

enum KWDWKnobScale { ksLinear, ksLogarithmic };
// A scale is its law: both list linear, then log10.
static_assert(ksLogarithmic == int(kw::ScaleLaw::Log10));

class KWDWKnob : public KWValueControl {
public:
    explicit KWDWKnob(TComponent* owner);

    double Value() const { return ValueAt(position_); }
    // Moves the pointer; OnChange(v) when the position changed and the owner
    // is not loading, with v as passed.
    void SetValue(double v);
    double Position() const { return position_; }
    KWDWKnobScale Scale() const { return static_cast<KWDWKnobScale>(Law()); }
    void SetScale(KWDWKnobScale s) { SetLaw(static_cast<kw::ScaleLaw>(s)); }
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
    void KeepValues(double oldMin, double oldMax) override;

private:
    void DrawTick(double value, const TRect& dial, int length);
    void DrawPointer();

    int lastY_ = 0;  // the drag is vertical
    std::array<TPoint, 4> pointer_{TPoint{-1, 0}, TPoint{}, TPoint{}, TPoint{}};
    TRect dialRect_;
    int tickLength_ = 4;
    double position_ = 0;
};
