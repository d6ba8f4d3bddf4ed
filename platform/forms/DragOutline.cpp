/*
 * Four windows stand in for one rectangle, so nothing is painted into the windows beneath it. Show
 * cuts the rectangle into strips, creating each window on first use and moving it on later calls.
 * Hide keeps the windows for the next Show, and the destructor frees them. A file-wide pointer
 * follows the outline shown last.
 */
#include "platform/forms/DragOutline.h"

#include <QPainter>

#include <algorithm>

namespace plat {
namespace {

const DragOutline* g_current = nullptr;

// One side of the outline.
class OutlineSide : public QWidget {
public:
    OutlineSide()
        : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                               Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                               Qt::X11BypassWindowManagerHint) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_QuitOnClose, false);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        // Rows alternate 0x5555 and 0xAAAA: a pixel is dark where x + y is
        // even, counted on the screen so the pattern runs on across sides.
        static const QImage tile = [] {
            QImage t(8, 8, QImage::Format_RGB32);
            for (int y = 0; y < 8; ++y)
                for (int x = 0; x < 8; ++x) t.setPixel(x, y, (x + y) % 2 == 0 ? 0xFF000000u : 0xFFFFFFFFu);
            return t;
        }();
        QPainter p(this);
        QBrush b(tile);
        QPoint g = mapToGlobal(QPoint(0, 0));
        // At screen x 13 the origin is -5, so the window's first pixel takes tile column 5, odd
        // like 13.
        p.setBrushOrigin(-(g.x() % 8), -(g.y() % 8));
        p.fillRect(rect(), b);
    }
};

}  // namespace

DragOutline::DragOutline() = default;

DragOutline::~DragOutline() {
    Hide();
    for (auto& s : sides_) delete s.data();
}

void DragOutline::Show(const TRect& r, int thickness) {
    thickness = std::max(1, thickness);
    // Halving the sides keeps opposite strips apart: thickness 4 on a height of 5 gives t = 2,
    // leaving one row for the side strips.
    int t = std::min({thickness, std::max(1, r.Width() / 2), std::max(1, r.Height() / 2)});
    TRect pieces[4] = {
        {r.Left, r.Top, r.Right, r.Top + t},
        {r.Left, r.Bottom - t, r.Right, r.Bottom},
        {r.Left, r.Top + t, r.Left + t, r.Bottom - t},
        {r.Right - t, r.Top + t, r.Right, r.Bottom - t},
    };
    for (int i = 0; i < 4; ++i) {
        if (!sides_[i]) sides_[i] = new OutlineSide;
        QWidget* w = sides_[i];
        const TRect& p = pieces[i];
        // At height 2, t is 1 and no side strip remains; one shown earlier must go.
        if (p.IsEmpty()) {
            w->hide();
            continue;
        }
        w->setGeometry(p.Left, p.Top, p.Width(), p.Height());
        if (!w->isVisible()) w->show();
        w->update();
    }
    rect_ = r;
    thickness_ = thickness;
    shown_ = true;
    g_current = this;
}

void DragOutline::Hide() {
    for (auto& s : sides_)
        if (s) s->hide();
    shown_ = false;
    rect_ = {};
    thickness_ = 0;
    // Another outline may have been shown since, and its entry has to stay.
    if (g_current == this) g_current = nullptr;
}

const DragOutline* DragOutline::Current() { return g_current; }

}  // namespace plat
