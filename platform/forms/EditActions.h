#pragma once
// The standard edit operations (undo, cut, copy, paste, clear, select all) on
// the text control that has the keyboard focus: a line edit (the inner edit
// of a TEdit or a number edit) or a multi-line text edit. Any other control
// answers 0 to every question and ignores every request, as a control does
// with an edit message it does not know. Cut, copy and paste go through the
// clipboard seam.
class QWidget;

namespace plat {

// The control that has the keyboard focus, or none.
QWidget* FocusedWidget();

// The standard edit operations on one control (none: nothing, answers 0).
class TextEditActions {
public:
    explicit TextEditActions(QWidget* control) : control_(control) {}
    // The operations on the control that has the keyboard focus.
    static TextEditActions OfFocus() { return TextEditActions(FocusedWidget()); }

    bool CanUndo() const;
    // Start and end of the selection; both 0 when the control is no text
    // control. Without a selection both are the caret's place.
    void Selection(int& start, int& end) const;
    bool HasSelection() const {
        int s = 0, e = 0;
        Selection(s, e);
        return s != e;
    }
    void Undo();
    void Cut();
    void Copy();
    void Paste();
    // Replaces the selection with nothing, as one undoable edit.
    void Clear();
    void SelectAll();

private:
    QWidget* control_;
};

}  // namespace plat
