#pragma once
// Helpers of the window tests: a shown, active form to hold controls, keys
// sent to a widget, and pictures of what a control paints.
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTreeWidget>

#include "platform/forms/Forms.h"
#include "platform/forms/TreeView.h"

namespace testwin {

// Runs the loop until what should happen has (true), however loaded the machine, or for
// `ms` milliseconds (false).
template <typename Pred>
bool EventsUntil(Pred done, int ms = 10000) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > ms) return false;
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// A form on the offscreen screen, active, so that focus works.
inline TForm* MakeActiveForm(int width = 400, int height = 300) {
    auto* f = new TForm(nullptr);
    f->SetBounds(0, 0, width, height);
    f->Show();
    QApplication::setActiveWindow(f);
    QApplication::processEvents();
    return f;
}

inline void SendKey(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent down(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(w, &down);
    QKeyEvent up(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(w, &up);
}

inline void TypeText(QWidget* w, const std::string& s) {
    for (char c : s) {
        int key = c >= '0' && c <= '9' ? Qt::Key_0 + (c - '0')
                  : c == '.'           ? Qt::Key_Period
                  : c == '-'           ? Qt::Key_Minus
                  : c >= 'a' && c <= 'z' ? Qt::Key_A + (c - 'a')
                                         : Qt::Key_unknown;
        SendKey(w, key, Qt::NoModifier, QString(QChar(c)));
    }
}

// A left click on a plain Qt widget (the inside of a Qt-based control).
inline void ClickWidget(QWidget* w, QPoint at) {
    const QPointF global = w->mapToGlobal(QPointF(at));
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w, &up);
}

// A left click in the middle of a tree node's row.
inline void ClickNode(TTreeView* tree, TTreeNode* node) {
    TRect r = node->DisplayRect();
    TPoint screen = tree->ClientToScreen({r.Left + r.Width() / 2, r.Top + r.Height() / 2});
    QWidget* view = tree->Widget()->viewport();
    ClickWidget(view, view->mapFromGlobal(QPoint(screen.x, screen.y)));
}

// What the control paints, in its own (client) coordinates.
inline QImage ClientPicture(TControl& c) {
    QImage whole = c.grab().toImage().convertToFormat(QImage::Format_RGB32);
    TPoint o = c.ClientToScreen({0, 0});
    QPoint origin = c.mapToGlobal(QPoint(0, 0));
    return whole.copy(o.x - origin.x(), o.y - origin.y(), c.ClientWidth(), c.ClientHeight());
}

inline std::uint32_t Pixel(const QImage& img, int x, int y) { return img.pixel(x, y) & 0xFFFFFFu; }
inline std::uint32_t Px(TColor c) { return plat::ColorToPixel(c); }

}  // namespace testwin
