/*
 * Runs a mouse session through one event filter on the application, which turns events into calls
 * on the session's CaptureHandler. Begin fills the shared filter and installs it; moves and Ctrl
 * changes are reported until an accept, a cancel or Abandon ends the session. Endings that the
 * handler hears of go through Finish, which stops the session and then calls CaptureEnd. A
 * non-null handler is what marks a session as running.
 */
#include "platform/forms/MouseCapture.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>

#include <cmath>

#include "platform/forms/Controls.h"
#include "platform/forms/WindowHooks.h"

namespace plat {
namespace {

class CaptureFilter : public QObject {
public:
    QPointer<QWidget> owner;
    CaptureHandler* handler = nullptr;
    CaptureEscape escape = CaptureEscape::Cancels;
    QMetaObject::Connection ownerGone;

    // Takes the session down without telling the handler. The filter goes first, so that an ungrab
    // caused by the releases below cannot come back as a cancel. Only grabs the owner still holds
    // are released, which leaves another widget's grab alone.
    void Stop() {
        QCoreApplication::instance()->removeEventFilter(this);
        QObject::disconnect(ownerGone);
        if (owner) {
            if (QWidget::mouseGrabber() == owner) owner->releaseMouse();
            if (QWidget::keyboardGrabber() == owner) owner->releaseKeyboard();
        }
        owner = nullptr;
        handler = nullptr;
    }

    void Finish(bool accepted) {
        // The handler is copied because Stop clears it. Stopping before the call lets CaptureEnd
        // start a new session, and a second Finish for the same session finds no handler and does
        // nothing.
        CaptureHandler* h = handler;
        if (!h) return;
        Stop();
        Guard([&] { h->CaptureEnd(accepted); });
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (!handler) return false;
        QEvent::Type t = e->type();
        if (t == QEvent::MouseMove || t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease ||
            t == QEvent::MouseButtonDblClick) {
            QPointF g = static_cast<QMouseEvent*>(e)->globalPosition();
            // Runs for every mouse event of the session, including the buttons swallowed below.
            // Floor, not truncation, keeps points left of or above the origin right: -0.5 becomes
            // -1, not 0.
            TrackCursor({int(std::floor(g.x())), int(std::floor(g.y()))});
        }
        switch (e->type()) {
            case QEvent::MouseMove: {
                auto* me = static_cast<QMouseEvent*>(e);
                QPointF g = me->globalPosition();
                TPoint p{int(std::floor(g.x())), int(std::floor(g.y()))};
                InputEventScope scope(me->modifiers());
                CaptureHandler* h = handler;
                Guard([&] { h->CaptureMove(p); });
                return true;
            }
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick:
                if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) Finish(false);
                // Other buttons end nothing, but their presses are still kept from the widgets
                // below.
                return true;
            case QEvent::MouseButtonRelease: {
                auto* me = static_cast<QMouseEvent*>(e);
                if (me->button() != Qt::LeftButton) return true;
                // The release point counts as the last move, wherever the moves stopped.
                QPointF g = me->globalPosition();
                TPoint p{int(std::floor(g.x())), int(std::floor(g.y()))};
                InputEventScope scope(me->modifiers());
                CaptureHandler* h = handler;
                Guard([&] { h->CaptureMove(p); });
                // If the move just reported has already ended the session, there is no handler
                // left and this does nothing.
                Finish(true);
                return true;
            }
            case QEvent::KeyPress:
            case QEvent::KeyRelease: {
                auto* ke = static_cast<QKeyEvent*>(e);
                if (ke->key() == Qt::Key_Escape) {
                    // The key is swallowed even where it is ignored. After a cancel on the press
                    // the filter is gone, so the release of Escape goes on to the application.
                    if (escape == CaptureEscape::Cancels) Finish(false);
                    return true;
                }
                if (ke->key() == Qt::Key_Control) {
                    // Repeats of a held key are swallowed, so the handler hears of one press and
                    // one release.
                    if (ke->isAutoRepeat()) return true;
                    InputEventScope scope(ke->modifiers());
                    CaptureHandler* h = handler;
                    bool down = e->type() == QEvent::KeyPress;
                    Guard([&] { h->CaptureCtrl(down); });
                    return true;
                }
                return false;
            }
            case QEvent::Hide:
                // The filter sees events of every object, so the owner has to be picked out. The
                // event itself is passed on, since the owner still needs it.
                if (o == owner) Finish(false);
                return false;
            case QEvent::UngrabMouse:
                if (o == owner) Finish(false);
                return false;
            default: return false;
        }
    }
};

CaptureFilter& Filter() {
    static CaptureFilter* f = new CaptureFilter;  // lives for the run
    return *f;
}
}  // namespace

void MouseCapture::Begin(QWidget* owner, CaptureHandler* handler, CaptureEscape escape) {
    CaptureFilter& f = Filter();
    // The old session must end before the fields are overwritten, because Finish and Stop work on
    // its handler, owner and connection.
    if (f.handler) f.Finish(false);
    f.owner = owner;
    f.handler = handler;
    f.escape = escape;
    QCoreApplication::instance()->installEventFilter(&f);
    // Without an owner, or with a hidden one, the session runs on the application filter alone and
    // takes no grab.
    if (owner) {
        f.ownerGone = QObject::connect(owner, &QObject::destroyed, [] { Filter().Finish(false); });
        // Off screen there is nothing to grab (the platform only warns).
        if (owner->isVisible() && QGuiApplication::platformName() != "offscreen") {
            owner->grabMouse();
            owner->grabKeyboard();
        }
    }
}

void MouseCapture::Cancel() { Filter().Finish(false); }

void MouseCapture::Abandon(CaptureHandler* handler) {
    // The comparison protects a session that belongs to another handler. CaptureEnd is not called,
    // so a handler can use this from its destructor.
    if (Filter().handler == handler) Filter().Stop();
}

bool MouseCapture::Active() { return Filter().handler != nullptr; }
CaptureHandler* MouseCapture::Handler() { return Filter().handler; }

}  // namespace plat
