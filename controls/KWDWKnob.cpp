/*
 * Draws a rotary knob and turns vertical dragging into a value. The state is a position from 0 to
 * 1, from which the value is worked out on request. Setting a value, dragging and a change of
 * limits all update that position and ask for a repaint; painting derives the picture from it and
 * records the dial and pointer shapes for the accessors.
 */
#include "controls/KWDWKnob.h"

#include "controls/KnobGeometry.h"

KWDWKnob::KWDWKnob(TComponent* owner) : KWValueControl(owner) {
    // MouseMove acts only while the mouse is captured, so dragging depends on this style.
    SetControlStyle(ControlStyle() | csCaptureMouse);
    Canvas().Pen().SetMode(pmCopy);
    SetBounds(0, 0, 35, 35);
}

void KWDWKnob::SetValue(double v) {
    double old = position_;
    position_ = PositionOf(v);
    DrawPointer();
    // The position is stored first, so a handler that reads Value() sees the new state, and one
    // that sets the same value again does not recurse.
    if (OnChange && position_ != old && !IsLoading()) OnChange(this, v);
}

// Reads the value under the old limits and places it anew: on a linear scale, 0.5 of 0..10 is 5,
// which becomes 0.25 of 0..20.
void KWDWKnob::KeepValues(double oldMin, double oldMax) {
    SetValue(kw::PositionToValue(position_, oldMin, oldMax, Law()));
}

void KWDWKnob::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomControl::MouseDown(button, shift, x, y);
    // Without this the first move would jump by the distance from the previous drag's end.
    lastY_ = y;
}

void KWDWKnob::MouseMove(TShiftState shift, int x, int y) {
    TCustomControl::MouseMove(shift, x, y);
    if (!MouseCapture()) return;
    // Up raises the value; Ctrl gives a tenth of the speed.
    double perPixel = plat::IsKeyDown(VK_CONTROL) ? 0.001 : 0.01;
    // y grows downwards, hence the minus: 20 pixels up add 0.2, or 0.02 with Ctrl.
    double p = position_ - perPixel * (y - lastY_);
    position_ = p < 0 ? 0 : p > 1 ? 1 : p;
    if (OnChange) OnChange(this, Value());
    // Updated even when the position is held at 0 or 1, so turning back takes effect at once.
    lastY_ = y;
    DrawPointer();
}

// The pointer is drawn by the next paint, from the state.
void KWDWKnob::DrawPointer() { Invalidate(); }

void KWDWKnob::DrawTick(double value, const TRect& dial, int length) {
    auto line = kw::TickLine(kw::TickPosition(value, Min(), Max()), dial, length);
    Canvas().MoveTo(line[0].x, line[0].y);
    Canvas().LineTo(line[1].x, line[1].y);
}

void KWDWKnob::Paint() {
    TCanvas& c = Canvas();
    TRect dial = kw::DialSquare(ClientWidth(), ClientHeight());
    if (TickStyle() != tsNone) {
        c.Pen().SetColor(clBtnText);
        DrawTick(Min(), dial, tickLength_ + 1);
        DrawTick(Max(), dial, tickLength_ + 1);
        if (TickStyle() == tsAuto)
            for (double v : kw::AutoTickValues(Min(), Max(), Frequency())) DrawTick(v, dial, tickLength_);
        else
            for (double v : Ticks()) DrawTick(v, dial, tickLength_);
        // Leaves a ring for the ticks; without ticks the dial keeps the full square.
        dial = kw::Shrink(dial, tickLength_ + 3);
    }
    // Sunken ring, then the raised cap.
    c.Pen().SetColor(clBtnShadow);
    c.Arc(dial, 45, 180);
    c.Pen().SetColor(clBtnHighlight);
    c.Arc(dial, 225, 181);
    dial = kw::Shrink(dial, 2);
    c.Pen().SetColor(clBtnHighlight);
    c.Arc({dial.Left + 1, dial.Top + 1, dial.Right - 1, dial.Bottom - 1}, 45, 180);
    c.Pen().SetColor(clBtnShadow);
    c.Arc({dial.Left, dial.Top + 1, dial.Right, dial.Bottom - 1}, 225, 181);
    c.Arc({dial.Left + 1, dial.Top, dial.Right - 1, dial.Bottom}, 225, 181);
    c.Pen().SetColor(cl3DDkShadow);
    c.Arc(dial, 225, 181);
    dialRect_ = dial;

    // The pointer, lit from the upper left.
    double a = kw::KnobAngle(position_);
    pointer_ = kw::PointerPolygon(position_, dial);
    c.Brush().SetColor(cl3DDkShadow);
    c.Polygon(pointer_);
    auto edge = [&](int i, int j, TColor col) {
        c.Pen().SetColor(col);
        c.MoveTo(pointer_[i].x, pointer_[i].y);
        c.LineTo(pointer_[j].x, pointer_[j].y);
    };
    constexpr double pi = kw::kPi;
    // Opposite edges swap colours as the knob turns. At exactly 90 or 225 degrees this edge and
    // the next are both in shadow, because the second test is strict.
    edge(0, 1, (a >= pi / 2 && a <= 1.25 * pi) ? clBtnShadow : clBtnHighlight);
    edge(2, 3, (a > pi / 2 && a < 1.25 * pi) ? clBtnHighlight : clBtnShadow);
    edge(1, 2, (a >= 0.75 * pi && a <= 1.75 * pi) ? clBtnShadow : clBtnHighlight);
    edge(3, 0, (a >= 0.75 * pi && a <= 1.75 * pi) ? clBtnHighlight : clBtnShadow);
}
