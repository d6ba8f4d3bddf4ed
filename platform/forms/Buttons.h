#pragma once
// The push button and the check box, each a Qt widget filling its control.
#include <memory>
#include <string>

#include "platform/forms/WidgetHost.h"

class QCheckBox;
class QPushButton;
class QShortcut;

// A push button. A click sets its form's modal result (when it has one) and
// then fires OnClick. The Default button also clicks on Enter anywhere in its
// form, the Cancel button on Escape.
class TButton : public TWidgetHost {
public:
    explicit TButton(TComponent* owner);
    ~TButton() override;

    int ModalResult() const { return modalResult_; }
    void SetModalResult(int r) { modalResult_ = r; }
    bool Default() const { return default_; }
    void SetDefault(bool v);
    bool Cancel() const { return cancel_; }
    void SetCancel(bool v);
    void SetParent(TWinControl* parent) override;
    QPushButton* Button() const { return button_; }

    // Clicks as the user does.
    void Click() override;

protected:
    void TextChanged() override;
    void showEvent(QShowEvent* e) override;

private:
    void UpdateKeys();
    QPushButton* button_;
    int modalResult_ = 0;
    bool default_ = false, cancel_ = false;
    std::unique_ptr<QShortcut> enter_, enterPad_, escape_;
};

// A check box with its caption. OnClick fires whenever Checked changes, by
// the user or by SetChecked.
class TCheckBox : public TWidgetHost {
public:
    explicit TCheckBox(TComponent* owner);
    ~TCheckBox() override;

    bool Checked() const { return checked_; }
    void SetChecked(bool v);
    QCheckBox* Box() const { return box_; }

protected:
    void TextChanged() override;

private:
    QCheckBox* box_;
    bool checked_ = false;
};

