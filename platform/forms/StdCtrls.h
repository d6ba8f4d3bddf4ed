#pragma once
// The single-line text edit.
#include <string>

#include "platform/forms/WidgetHost.h"

class QLineEdit;

// A one-line edit (a Qt line edit filling the client area). OnChange fires
// for every change of the text, typed or set by SetText, as the windows
// expect of an edit; keys go through KeyDown and KeyPress first, which may
// consume them (Key = 0) or replace the character.
class TEdit : public TWidgetHost {
public:
    explicit TEdit(TComponent* owner);
    ~TEdit() override;

    std::string Text() const;
    void SetText(const std::string& s);
    bool ReadOnly() const;
    void SetReadOnly(bool v);
    int SelStart() const;
    int SelLength() const;
    void SetSel(int start, int length);
    void SelectAll();

    QLineEdit* LineEdit() const { return edit_; }

    TNotifyEvent OnChange;

protected:
    virtual void Change();  // fires OnChange
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QLineEdit* edit_;
};
