/*
 * Declares a memo whose text lives in the Qt editor, so the text accessors read and write it
 * there.
 */
#pragma once
// A multi-line text box (a Qt plain-text edit filling the client area).
#include <string>
#include <vector>

#include "platform/forms/WidgetHost.h"

class QPlainTextEdit;

class TMemo : public TWidgetHost {
public:
    explicit TMemo(TComponent* owner);
    ~TMemo() override;

    std::vector<std::string> Lines() const;
    void SetLines(const std::vector<std::string>& lines);
    std::string Text() const;
    bool ReadOnly() const;
    void SetReadOnly(bool v);
    bool WordWrap() const { return wordWrap_; }
    void SetWordWrap(bool v);
    QPlainTextEdit* Editor() const { return edit_; }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QPlainTextEdit* edit_;
    // Starts true to agree with the wrap mode that the constructor sets; SetWordWrap changes both
    // together.
    bool wordWrap_ = true;
};
