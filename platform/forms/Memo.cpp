/*
 * Hosts a Qt plain-text editor and converts its text to and from lines of std::string. Mouse
 * presses arrive at the editor's viewport, so an event filter there reports them to MouseDown
 * before the editor acts on them.
 */
#include "platform/forms/Memo.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTextBlock>


TMemo::TMemo(TComponent* owner) : TWidgetHost(owner, bsSingle), edit_(new QPlainTextEdit(this)) {
    Host(edit_);
    edit_->setFrameShape(QFrame::NoFrame);
    edit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // A press on the text reaches OnMouseDown as on any control.
    edit_->viewport()->installEventFilter(this);
    SetParentColor(false);
    SetColor(clWindow);
    SetTabStop(true);
    SetBounds(0, 0, 185, 89);
}

TMemo::~TMemo() {
    MarkDestroying();
    // The editor is a child widget and outlives this destructor body, so its events must stop
    // coming here first.
    edit_->viewport()->removeEventFilter(this);
}

std::vector<std::string> TMemo::Lines() const {
    std::vector<std::string> out;
    for (QTextBlock b = edit_->document()->begin(); b.isValid(); b = b.next()) out.push_back(b.text().toStdString());
    // An empty Qt document still has one block. It is returned as no lines, so a single empty line
    // set by SetLines reads back as none.
    if (out.size() == 1 && out[0].empty()) out.clear();
    return out;
}

void TMemo::SetLines(const std::vector<std::string>& lines) {
    QStringList l;
    for (const auto& s : lines) l << QString::fromStdString(s);
    // A line that itself contains a line break comes back from Lines() as two.
    edit_->setPlainText(l.join('\n'));
}

std::string TMemo::Text() const { return edit_->toPlainText().toStdString(); }
bool TMemo::ReadOnly() const { return edit_->isReadOnly(); }
void TMemo::SetReadOnly(bool v) { edit_->setReadOnly(v); }

void TMemo::SetWordWrap(bool v) {
    wordWrap_ = v;
    edit_->setLineWrapMode(v ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

bool TMemo::eventFilter(QObject* watched, QEvent* e) {
    if (watched == edit_->viewport() && e->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(e);
        // Buttons other than right and middle are reported as left.
        TMouseButton b = me->button() == Qt::RightButton ? mbRight : me->button() == Qt::MiddleButton ? mbMiddle : mbLeft;
        QPoint p = edit_->viewport()->mapTo(this, me->position().toPoint());
        TPoint o = ClientOffset();
        // Remembered to see whether the handler moves the focus. If it goes to something other
        // than the editor, the press is swallowed, as the editor would otherwise take the focus
        // back.
        QWidget* focusBefore = QApplication::focusWidget();
        plat::Guard([&] {
            plat::InputEventScope scope(me->modifiers());
            MouseDown(b, plat::ShiftFromQt(me->modifiers(), me->buttons()), p.x() - o.x, p.y() - o.y);
        });
        // A handler that sent the focus elsewhere keeps it there.
        if (QApplication::focusWidget() != focusBefore && QApplication::focusWidget() != edit_) return true;
    }
    return false;
}
