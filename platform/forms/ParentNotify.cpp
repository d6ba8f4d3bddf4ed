#include "platform/forms/ParentNotify.h"

#include <QApplication>
#include <QMouseEvent>

#include <unordered_set>

namespace plat {
namespace {
// One application filter for every window that asked; it looks only at
// presses, so the rest of the event traffic costs one type test.
class PressWatch : public QObject {
public:
    std::unordered_set<WindowHandle> windows;

    bool eventFilter(QObject* watched, QEvent* e) override {
        if (windows.empty()) return false;
        if (e->type() != QEvent::MouseButtonPress && e->type() != QEvent::MouseButtonDblClick) return false;
        auto* target = qobject_cast<QWidget*>(watched);
        if (!target) return false;
        auto* me = static_cast<QMouseEvent*>(e);
        unsigned msg = me->button() == Qt::LeftButton    ? WM_LBUTTONDOWN
                       : me->button() == Qt::RightButton ? WM_RBUTTONDOWN
                       : me->button() == Qt::MiddleButton ? WM_MBUTTONDOWN
                                                          : 0;
        if (!msg) return false;
        const QPointF global = me->globalPosition();
        // Collect first: a report may change the widget tree.
        std::vector<WindowHandle> told;
        for (QWidget* w = target->parentWidget(); w; w = w->parentWidget()) {
            auto* wc = dynamic_cast<TWinControl*>(w);
            if (wc && windows.count(wc->Handle())) told.push_back(wc->Handle());
        }
        for (WindowHandle h : told) {
            TWinControl* wc = FindWindow(h);
            if (!wc) continue;
            Guard([&] {
                TPoint p = wc->ScreenToClient({static_cast<int>(global.x()), static_cast<int>(global.y())});
                std::intptr_t packed = (p.x & 0xffff) | ((static_cast<std::intptr_t>(p.y) & 0xffff) << 16);
                wc->Perform(WM_PARENTNOTIFY, msg, packed);
            });
        }
        return false;
    }
};

PressWatch& Watch() {
    static PressWatch* w = [] {
        auto* p = new PressWatch;  // lives as long as the application object
        if (QCoreApplication::instance()) QCoreApplication::instance()->installEventFilter(p);
        return p;
    }();
    return *w;
}
}  // namespace

void SetParentNotify(TWinControl& window, bool on) {
    PressWatch& w = Watch();
    if (on) w.windows.insert(window.Handle());
    else w.windows.erase(window.Handle());
}
}  // namespace plat
