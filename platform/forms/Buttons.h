#pragma once
// Push buttons, check boxes and radio buttons, drawn by the layer.
//
// What raises events: a user action (a click, or Space while the control has
// the focus) raises OnClick; setting Checked from code raises nothing, so a
// window that shows a value in a check box or a radio button never hears its
// own refresh as a user's change.
#include <memory>
#include <string>

#include "platform/forms/Accelerator.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"

class QShortcut;

// A push button. A click sets the modal result of the form that holds it
// (when the button has one) and then raises OnClick. The default button
// answers Enter in its window, the cancel button Escape; Alt with the
// caption's accelerator clicks it.
class TButton : public TCustomControl {
public:
    explicit TButton(TComponent* owner);
    ~TButton() override;

    TModalResult ModalResult() const { return modalResult_; }
    void SetModalResult(TModalResult r) { modalResult_ = r; }
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v);
    bool Pressed() const { return pressed_; }
    // Where the caption is drawn, centred: inside the edges (and the default
    // frame), not yet pushed in.
    TRect CaptionRect() const;

protected:
    void Click() override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(char& key) override;
    void Paint() override;
    void TextChanged() override;

private:
    void Press();
    std::unique_ptr<QShortcut> ShortcutFor(int key);

    TModalResult modalResult_ = mrNone;
    bool default_ = false;
    bool cancel_ = false;
    bool pressed_ = false;
    bool held_ = false;  // the left button went down on it
    std::unique_ptr<QShortcut> enter_, enter2_, escape_;
    plat::AcceleratorKey accelerator_;
};

// What check boxes and radio buttons share: a mark beside a caption, the
// Checked state and the user's toggle. Alt with the caption's accelerator
// focuses the control and clicks it.
class TButtonControl : public TCustomControl {
public:
    bool Checked() const { return checked_; }
    // Shows the state; raises nothing.
    void SetChecked(bool v);
    // Where the caption is drawn: the client area right of the mark.
    TRect CaptionRect() const;

protected:
    explicit TButtonControl(TComponent* owner);
    // The user clicked the control (or pressed Space on it): takes the new
    // state and tells whether OnClick is raised.
    virtual bool TakeClick() = 0;
    void Click() override;
    void KeyPress(char& key) override;
    void TextChanged() override;
    // The caption beside the mark.
    void PaintCaption();

private:
    bool checked_ = false;
    plat::AcceleratorKey accelerator_;
};

// A check box: a click flips it.
class TCheckBox : public TButtonControl {
public:
    explicit TCheckBox(TComponent* owner);

protected:
    bool TakeClick() override;
    void Paint() override;
};

// A radio button: a click checks it and clears the other radio buttons of
// its parent; a click on the checked one does nothing. Code may leave every
// button of a group unchecked.
class TRadioButton : public TButtonControl {
public:
    explicit TRadioButton(TComponent* owner);

protected:
    bool TakeClick() override;
    void Paint() override;
};
