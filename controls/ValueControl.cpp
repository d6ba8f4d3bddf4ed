/*
 * Stores the bounds, law and tick settings and asks for a repaint when they are set. Both bounds
 * go through ChangeBounds, where the derived control recomputes its positions.
 */
#include "controls/ValueControl.h"

void KWValueControl::SetMin(double v) { ChangeBounds(v, max_); }

void KWValueControl::SetMax(double v) { ChangeBounds(min_, v); }

void KWValueControl::ChangeBounds(double min, double max) {
    double oldMin = min_, oldMax = max_;
    min_ = min;
    max_ = max;
    // The new bounds must be stored first, so that PositionOf uses them: value 0.5 moves from
    // position 0.5 to 0.25 when 0..1 becomes 0..2.
    KeepValues(oldMin, oldMax);
    Invalidate();
}

bool KWValueControl::SetLaw(kw::ScaleLaw law) {
    if (law == law_) return false;
    law_ = law;
    Invalidate();
    return true;
}

void KWValueControl::SetTickStyle(TTickStyle s) {
    tickStyle_ = s;
    Invalidate();
}

void KWValueControl::SetFrequency(double f) {
    frequency_ = f;
    // Listed ticks do not depend on the frequency.
    if (tickStyle_ == tsAuto) Invalidate();
}

void KWValueControl::AddTick(double v) {
    ticks_.insert(ticks_.begin(), v);
    Invalidate();
}

void KWValueControl::ClearTicks() {
    ticks_.clear();
    Invalidate();
}
