#pragma once
// A flat push button: no edge until the pointer is over it or presses it, and
// it can be latched down (the editor header's preset button stays down while
// its menu is open).
#include <cstdint>

#include "platform/forms/Controls.h"

class KWFlatButton : public TCustomControl {
public:
    // 0 normal, 1 hot (pointer over it), 2 pressed with the pointer inside,
    // 3 pressed with the pointer outside.
    enum State : std::uint8_t { Normal = 0, Hot = 1, Pressed = 2, PressedOutside = 3 };

    explicit KWFlatButton(TComponent* owner);

    bool Down() const { return down_; }
    void SetDown(bool down);
    State MouseState() const { return state_; }
    // The pointer's business with the button is cut short (a window took
    // the mouse, the application lost the focus): back to normal.
    void CancelMode();

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseLeave() override;
    void Paint() override;
    bool event(QEvent* e) override;
    void hideEvent(QHideEvent* e) override;

private:
    // Inside is 0 < x <= Width and 0 < y <= Height.
    bool Inside(int x, int y) const { return x > 0 && x <= Width() && y > 0 && y <= Height(); }

    State state_ = Normal;
    bool down_ = false;
};
