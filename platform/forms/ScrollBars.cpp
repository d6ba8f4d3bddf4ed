/*
 * Translates a Qt scroll bar's actions into scroll codes and leaves the position to the owner. The
 * owner's handler gets each code, scrolls as it sees fit and calls SetInfo with the outcome; the
 * bar is then put back to that stored position. ScrollBarFrame works out the room and place of two
 * such bars, and WheelLines turns wheel angles into whole line steps.
 */
#include "platform/forms/ScrollBars.h"

#include <QApplication>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

#include "platform/forms/ExtCtrls.h"

namespace plat {

WindowScrollBar::WindowScrollBar(TControl& owner, Kind kind, Handler onScroll)
    : bar_(new QScrollBar(kind == Horizontal ? Qt::Horizontal : Qt::Vertical, &owner)),
      onScroll_(std::move(onScroll)) {
    bar_->hide();
    bar_->setFocusPolicy(Qt::NoFocus);
    bar_->setTracking(true);
    // Qt emits this after moving the slider position but before the value follows. Restore then
    // overrides Qt's own step: from 10, if the handler scrolls to 18 the bar shows 18, and if it
    // does nothing the bar returns to 10.
    QObject::connect(bar_, &QAbstractSlider::actionTriggered, [this](int action) {
        switch (action) {
            case QAbstractSlider::SliderSingleStepAdd: Report(SB_LINEDOWN, 0); break;
            case QAbstractSlider::SliderSingleStepSub: Report(SB_LINEUP, 0); break;
            case QAbstractSlider::SliderPageStepAdd: Report(SB_PAGEDOWN, 0); break;
            case QAbstractSlider::SliderPageStepSub: Report(SB_PAGEUP, 0); break;
            case QAbstractSlider::SliderToMinimum: Report(SB_TOP, 0); break;
            case QAbstractSlider::SliderToMaximum: Report(SB_BOTTOM, 0); break;
            case QAbstractSlider::SliderMove:
                // Tells a drag from other direct moves of the slider. A drag is closed by
                // sliderReleased below, so it sends no end code here.
                if (bar_->isSliderDown()) {
                    Report(SB_THUMBTRACK, bar_->sliderPosition());
                    return;  // the thumb follows the pointer until released
                }
                Report(SB_THUMBPOSITION, bar_->sliderPosition());
                break;
            default: return;
        }
        // Each action ends when it is done (there is no held button to wait for).
        Report(SB_ENDSCROLL, 0);
        Restore();
    });
    QObject::connect(bar_, &QAbstractSlider::sliderReleased, [this] {
        Report(SB_THUMBPOSITION, bar_->sliderPosition());
        Report(SB_ENDSCROLL, 0);
        Restore();
    });
}

WindowScrollBar::~WindowScrollBar() = default;  // the bar belongs to the owner widget

void WindowScrollBar::Report(int code, int pos) {
    Guard([&] {
        if (onScroll_) onScroll_(TScrollMessage{code, pos});
    });
}

void WindowScrollBar::Restore() {
    // Without the block, putting the value back would emit the bar's change signals.
    QSignalBlocker block(bar_);
    bar_->setValue(pos_);
}

void WindowScrollBar::SetInfo(int min, int max, int page, int pos) {
    min_ = min;
    max_ = max;
    page_ = page;
    pos_ = pos;
    QSignalBlocker block(bar_);
    // The last position at which a full page still fits: for 0..99 and a page of 20 it is 80,
    // showing 80..99. A page below 1 is taken as 1.
    int top = std::max(min, max - std::max(page, 1) + 1);
    bar_->setRange(min, top);
    bar_->setPageStep(std::max(1, page));
    bar_->setSingleStep(1);
    bar_->setValue(pos);
    bar_->setSliderPosition(pos);
    // A page that covers the range hides the bar: for 0..99, a page of 99 shows it and 100 hides
    // it.
    shown_ = page <= max - min;
    bar_->setVisible(shown_);
}

void WindowScrollBar::Place(const QRect& r) { bar_->setGeometry(r); }

TRect ScrollBarFrame::Margins() const {
    int e = Edge();
    int vw = GetSystemMetrics(SM_CXVSCROLL), hh = GetSystemMetrics(SM_CYHSCROLL);
    return {e, e, e + (vShown ? vw : 0), e + (hShown ? hh : 0)};
}

void ScrollBarFrame::Paint(TCanvas& c, int width, int height) const {
    if (border == bsSingle) PaintClientEdge(c, width, height);
    // Neither bar reaches into the corner, so it would keep old pixels if it were not filled here.
    if (hShown && vShown) {
        TRect m = Margins();
        int e = Edge();
        c.Brush().SetColor(clBtnFace);
        c.FillRect({width - m.Right, height - m.Bottom, width - e, height - e});
    }
}

// Each bar is shortened by the other's thickness only when that one shows; lengths stop at 0 in a
// very small control.
void ScrollBarFrame::Place(WindowScrollBar& horz, WindowScrollBar& vert, int width, int height) const {
    int e = Edge();
    int vw = GetSystemMetrics(SM_CXVSCROLL), hh = GetSystemMetrics(SM_CYHSCROLL);
    horz.Place(QRect(e, height - e - hh, std::max(0, width - 2 * e - (vShown ? vw : 0)), hh));
    vert.Place(QRect(width - e - vw, e, vw, std::max(0, height - 2 * e - (hShown ? hh : 0))));
}

// Accepted even before a notch is complete, so parts of a turn do not travel on to a parent
// widget.
void WheelLines::Take(QWheelEvent* e, const std::function<void(bool horizontal, int lines)>& scroll) {
    e->accept();
    Guard([&] {
        const QPoint d = e->angleDelta();
        const bool horizontal = d.x() != 0 || (e->modifiers() & Qt::ShiftModifier);
        rest_ += d.x() != 0 ? d.x() : d.y();
        // Qt reports 120 for one notch. Three turns of 50 give 0, 0 and then 1 notch with 30 left
        // over; division truncates towards zero, so -150 gives -1 and leaves -30.
        const int notches = rest_ / 120;
        rest_ -= notches * 120;
        if (notches != 0) scroll(horizontal, notches * QApplication::wheelScrollLines());
    });
}

}  // namespace plat
