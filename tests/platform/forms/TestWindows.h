#pragma once
// Helpers of the window tests: a shown, active form to hold controls, keys
// sent to a widget, and pictures of what a control paints.
#include <QApplication>
#include <QImage>
#include <QKeyEvent>

#include "platform/forms/Forms.h"

namespace testwin {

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
