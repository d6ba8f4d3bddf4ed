/*
 * Wraps a Qt line edit that holds the text, selection and read-only state, so the accessors ask it
 * directly and nothing is stored twice. Changes come back through textChanged to Change and
 * OnChange. Keys and focus land on the inner widget, not on this control, so an event filter
 * passes them to this control's own handlers first and decides whether the line edit still sees
 * them.
 */
#include "platform/forms/StdCtrls.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>

TEdit::TEdit(TComponent* owner) : TWidgetHost(owner, bsSingle), edit_(new QLineEdit(this)) {
    Host(edit_);
    edit_->setFrame(false);
    edit_->installEventFilter(this);
    QObject::connect(edit_, &QLineEdit::textChanged, [this](const QString&) { plat::Guard([&] { Change(); }); });
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 121, 21);
}

// The line edit is a child widget, deleted by the Qt base class after this part of the object has
// gone. Taking the filter off first keeps its last events from reaching a half-destroyed TEdit.
TEdit::~TEdit() { edit_->removeEventFilter(this); }

std::string TEdit::Text() const { return edit_->text().toStdString(); }

void TEdit::SetText(const std::string& s) {
    QString q = QString::fromStdString(s);
    // Setting equal text fires no OnChange, and it also keeps the cursor and selection, which
    // QLineEdit::setText would reset.
    if (q == edit_->text()) return;
    edit_->setText(q);
}

bool TEdit::ReadOnly() const { return edit_->isReadOnly(); }
void TEdit::SetReadOnly(bool v) { edit_->setReadOnly(v); }
int TEdit::SelStart() const {
    // Qt reports -1 as the selection start when nothing is selected, so the cursor position stands
    // in. With "ell" selected in "hello" this gives 1 and SelLength gives 3. Both count UTF-16
    // units, whereas Text() returns UTF-8, so they are not byte offsets into it once the text goes
    // beyond ASCII.
    return edit_->hasSelectedText() ? edit_->selectionStart() : edit_->cursorPosition();
}
int TEdit::SelLength() const { return static_cast<int>(edit_->selectedText().size()); }
void TEdit::SetSel(int start, int length) { edit_->setSelection(start, length); }
void TEdit::SelectAll() { edit_->selectAll(); }

void TEdit::Change() {
    if (OnChange) OnChange(this);
}

bool TEdit::eventFilter(QObject* watched, QEvent* e) {
    if (watched != edit_) return false;
    bool consumed = false;
    switch (e->type()) {
        case QEvent::KeyPress: {
            auto* ke = static_cast<QKeyEvent*>(e);
            plat::Guard([&] {
                char original = ke->text().size() == 1 ? static_cast<char>(ke->text()[0].unicode()) : 0;
                char ch = 0;
                if (!RouteKeyPress(ke, &ch)) {
                    // If a handler turns "a" into "A", ch is 65 and original 97, so a new press
                    // carrying "A" is sent and the first one is swallowed. Codes below 32 are not
                    // substituted, and an unchanged character goes on as the original event.
                    consumed = true;
                } else if (ch && original && ch != original && static_cast<unsigned char>(ch) >= 32) {
                    // KeyPress replaced the character: the edit gets the new one.
                    QKeyEvent other(QEvent::KeyPress, 0, ke->modifiers(), QString(QChar(ch)));
                    // sendEvent delivers at once; with the filter still on, the new press would
                    // come back here and run the key handlers a second time.
                    edit_->removeEventFilter(this);
                    QApplication::sendEvent(edit_, &other);
                    edit_->installEventFilter(this);
                    consumed = true;
                }
            });
            break;
        }
        case QEvent::ShortcutOverride: {
            // Of the Ctrl+letter keys the field keeps only its own: select
            // all, undo, redo and the clipboard. Every other one (Ctrl+E,
            // which some key schemes give the field as "end of line") runs
            // the window's menu shortcut, as it does from any other control.
            auto* ke = static_cast<QKeyEvent*>(e);
            const bool ctrlLetter = (ke->modifiers() & Qt::ControlModifier) && ke->key() >= Qt::Key_A &&
                                    ke->key() <= Qt::Key_Z;
            const bool fieldsOwn = ke->matches(QKeySequence::SelectAll) || ke->matches(QKeySequence::Undo) ||
                                   ke->matches(QKeySequence::Redo) || ke->matches(QKeySequence::Copy) ||
                                   ke->matches(QKeySequence::Cut) || ke->matches(QKeySequence::Paste);
            if (ctrlLetter && !fieldsOwn) {
                // Both steps are needed: an ignored override tells Qt that nobody claims the key,
                // so shortcuts are tried, and consuming the event keeps the line edit from
                // accepting it after all.
                ke->ignore();
                consumed = true;
            }
            break;
        }
        // The release and focus events are handed to this control's handlers and consumed stays
        // false, so the line edit still gets them for its own cursor and selection.
        case QEvent::KeyRelease:
            keyReleaseEvent(static_cast<QKeyEvent*>(e));
            break;
        case QEvent::FocusIn:
            focusInEvent(static_cast<QFocusEvent*>(e));
            break;
        case QEvent::FocusOut:
            focusOutEvent(static_cast<QFocusEvent*>(e));
            break;
        default: break;
    }
    return consumed;
}
