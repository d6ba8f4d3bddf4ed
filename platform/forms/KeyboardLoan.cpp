/*
 * Tracks one borrowing widget and feeds it the key events meant for others. A mouse press picks
 * the borrower or ends the loan. While a loan runs, each key event is cloned, sent to the borrower
 * and reported as taken, so the receiver Qt chose doesn't see it. The borrower gets made-up focus
 * events at both ends of the loan, though Qt's own focus stays where it was.
 */
#include "platform/forms/KeyboardLoan.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <memory>

#include "platform/forms/Controls.h"

namespace plat {
namespace {

// Turns null by itself when the widget is destroyed, so a borrower deleted during the loan simply
// reads as no loan.
QPointer<QWidget> g_borrower;
bool g_passing = false;

bool InOwnWindow(QWidget* w) {
    auto* c = dynamic_cast<TControl*>(w->window());
    return c && c->OwnWindow();
}

// The control a press on w gives the focus to, as the toolkit chooses it: the
// first one up from w, within its window, that takes the focus by a click.
QWidget* ClickFocusTarget(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (w->isEnabled() && (w->focusPolicy() & Qt::ClickFocus)) {
            while (w->focusProxy()) w = w->focusProxy();
            return w;
        }
        if (w->isWindow()) break;
    }
    return nullptr;
}

void Lend(QWidget* w) {
    // A second press on the borrower sends no second FocusIn. For a new one, the old borrower
    // hears its FocusOut first.
    if (w == g_borrower) return;
    EndKeyboardLoan();
    g_borrower = w;
    QFocusEvent in(QEvent::FocusIn, Qt::MouseFocusReason);
    QCoreApplication::sendEvent(w, &in);
}

bool IsEscape(const QKeyEvent* k) { return k->key() == Qt::Key_Escape && k->modifiers() == Qt::NoModifier; }

}  // namespace

void EndKeyboardLoan() {
    // The loan is cleared before the event goes out, so a handler that calls back in here finds
    // none to end.
    QPointer<QWidget> w = g_borrower;
    g_borrower = nullptr;
    // A borrower that has gained the real focus meanwhile keeps it and is told nothing.
    if (w && !w->hasFocus()) {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(w, &out);
    }
}

bool KeyboardLoanFilter(QObject* receiver, QEvent* e) {
    // The clone sent below comes through this filter too, and this lets it reach the borrower
    // instead of being passed on again.
    if (g_passing) return false;
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick: {
            if (!receiver->isWidgetType()) return false;
            auto* w = static_cast<QWidget*>(receiver);
            if (InOwnWindow(w)) {
                if (QWidget* target = ClickFocusTarget(w)) Lend(target);
            } else if (g_borrower) {
                EndKeyboardLoan();
            }
            return false;
        }
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride: {
            if (!g_borrower || receiver == g_borrower) return false;
            if (!g_borrower->isVisible() || !g_borrower->isEnabled() || !InOwnWindow(g_borrower)) {
                EndKeyboardLoan();
                return false;
            }
            auto* k = static_cast<QKeyEvent*>(e);
            if (IsEscape(k)) {
                // Escape gives the keyboard back to the active window.
                if (e->type() == QEvent::ShortcutOverride) e->accept();
                if (e->type() == QEvent::KeyPress) EndKeyboardLoan();
                return e->type() != QEvent::KeyRelease;
            }
            std::unique_ptr<QEvent> copy(e->clone());
            struct Passing {
                Passing() { g_passing = true; }
                ~Passing() { g_passing = false; }
            } passing;
            QCoreApplication::sendEvent(g_borrower, copy.get());
            // The sender of the original learns whether the borrower used the key. For
            // ShortcutOverride this decides between a typed key and a shortcut.
            e->setAccepted(copy->isAccepted());
            return true;
        }
        default: return false;
    }
}

}  // namespace plat
