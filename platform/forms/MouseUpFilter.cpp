/*
 * Swallows one stray left-button release by means of a short-lived event filter on the
 * application. DiscardPendingMouseUp installs it, and it retires at the first left press or
 * release or when its time is up, whichever comes first.
 */
#include "platform/forms/MouseUpFilter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>

#include <memory>

namespace plat {

namespace {
constexpr int kWindowMs = 500;

class ReleaseEater : public QObject {
public:
    ReleaseEater() { clock_.start(); }
    bool Done() const { return done_ || clock_.elapsed() > kWindowMs; }

    bool eventFilter(QObject*, QEvent* e) override {
        // A retired filter stays installed until the next call replaces it, and lets everything
        // through.
        if (Done()) return false;
        if (e->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            done_ = true;  // a new click: its release is the user's
            return false;
        }
        if (e->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton) {
            done_ = true;
            return true;
        }
        return false;
    }

private:
    QElapsedTimer clock_;
    bool done_ = false;
};

std::unique_ptr<ReleaseEater>& Eater() {
    static std::unique_ptr<ReleaseEater> e;
    return e;
}
}  // namespace

void DiscardPendingMouseUp() {
    if (!QCoreApplication::instance()) return;
    auto& e = Eater();
    // Only one filter exists at a time; a new call replaces the old one, so the 500 ms start again
    // and two releases are never swallowed for two calls in a row.
    if (e) QCoreApplication::instance()->removeEventFilter(e.get());
    e = std::make_unique<ReleaseEater>();
    QCoreApplication::instance()->installEventFilter(e.get());
}

bool DiscardingMouseUp() { return Eater() && !Eater()->Done(); }

}  // namespace plat
