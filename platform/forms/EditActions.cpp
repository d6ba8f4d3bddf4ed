/*
 * Each operation first tries the control as a QLineEdit, then as one of the two multi-line
 * editors, and falls through without effect for anything else, a null control included. Edits made
 * from code bypass the read-only setting, so Cut, Paste and Clear test it themselves. Cut relies
 * on Copy to fill the clipboard before it removes the selection.
 */
#include "platform/forms/EditActions.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextDocumentFragment>
#include <QTextEdit>

#include "platform/seams/clipboard.h"

namespace plat {
namespace {

QLineEdit* Line(QWidget* w) { return qobject_cast<QLineEdit*>(w); }

// A multi-line edit of either kind, through the text cursor both offer.
template <typename F>
bool WithTextEdit(QWidget* w, F&& f) {
    // The two editor classes are unrelated by inheritance, so each needs its own cast; f is a
    // generic lambda, compiled once for each.
    if (auto* p = qobject_cast<QPlainTextEdit*>(w)) {
        f(*p);
        return true;
    }
    if (auto* t = qobject_cast<QTextEdit*>(w)) {
        f(*t);
        return true;
    }
    return false;
}

}  // namespace

QWidget* FocusedWidget() { return QApplication::focusWidget(); }

bool TextEditActions::CanUndo() const {
    if (QLineEdit* e = Line(control_)) return e->isUndoAvailable();
    bool can = false;
    // The document is asked because the editors only signal undo availability and have no getter
    // for it.
    WithTextEdit(control_, [&](auto& t) { can = t.document()->isUndoAvailable(); });
    return can;
}

void TextEditActions::Selection(int& start, int& end) const {
    start = end = 0;
    if (QLineEdit* e = Line(control_)) {
        // Without a selection selectionStart() is -1, so the caret stands in: a caret at 5 gives 5
        // and 5, which HasSelection reads as none.
        if (e->hasSelectedText()) {
            start = e->selectionStart();
            end = e->selectionEnd();
        } else {
            start = end = e->cursorPosition();
        }
        return;
    }
    WithTextEdit(control_, [&](auto& t) {
        QTextCursor c = t.textCursor();
        start = c.selectionStart();
        end = c.selectionEnd();
    });
}

void TextEditActions::Undo() {
    if (!CanUndo()) return;
    if (QLineEdit* e = Line(control_)) e->undo();
    else WithTextEdit(control_, [](auto& t) { t.undo(); });
}

void TextEditActions::Copy() {
    if (QLineEdit* e = Line(control_)) {
        // A password field keeps its text to itself.
        if (e->hasSelectedText() && e->echoMode() == QLineEdit::Normal)
            Clipboard().SetText(e->selectedText().toStdString());
        return;
    }
    WithTextEdit(control_, [](auto& t) {
        QTextCursor c = t.textCursor();
        // Going through the fragment yields ordinary newlines; the cursor's selectedText() would
        // separate paragraphs with U+2029.
        if (c.hasSelection()) Clipboard().SetText(c.selection().toPlainText().toStdString());
    });
}

void TextEditActions::Cut() {
    if (QLineEdit* e = Line(control_)) {
        if (e->isReadOnly() || !e->hasSelectedText()) return;
        Copy();
        e->del();
        return;
    }
    WithTextEdit(control_, [this](auto& t) {
        if (t.isReadOnly() || !t.textCursor().hasSelection()) return;
        Copy();
        // textCursor() returns a copy, but removing through it still edits the document.
        t.textCursor().removeSelectedText();
    });
}

void TextEditActions::Paste() {
    // Inserting an empty text would delete the selection, so a clipboard without text must end
    // here.
    if (!Clipboard().HasText()) return;
    const QString text = QString::fromStdString(Clipboard().GetText());
    if (QLineEdit* e = Line(control_)) {
        if (!e->isReadOnly()) e->insert(text);
        return;
    }
    WithTextEdit(control_, [&](auto& t) {
        if (!t.isReadOnly()) t.insertPlainText(text);
    });
}

void TextEditActions::Clear() {
    if (QLineEdit* e = Line(control_)) {
        // del() alone would also take the character after the caret.
        if (!e->isReadOnly() && e->hasSelectedText()) e->del();
        return;
    }
    WithTextEdit(control_, [](auto& t) {
        if (!t.isReadOnly()) t.textCursor().removeSelectedText();
    });
}

void TextEditActions::SelectAll() {
    if (QLineEdit* e = Line(control_)) e->selectAll();
    else WithTextEdit(control_, [](auto& t) { t.selectAll(); });
}

}  // namespace plat
