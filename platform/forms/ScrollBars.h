#pragma once
// Window scroll bars: a Qt scroll bar placed in a control's non-client area,
// set with range, page and position in one call, and reporting the user's
// actions as scroll codes.
#include <functional>

#include <QRect>

#include "platform/forms/ScrollCodes.h"

class QScrollBar;
class TControl;

namespace plat {

class WindowScrollBar {
public:
    enum Kind { Horizontal, Vertical };
    using Handler = std::function<void(const TScrollMessage&)>;

    WindowScrollBar(TControl& owner, Kind kind, Handler onScroll);
    ~WindowScrollBar();
    WindowScrollBar(const WindowScrollBar&) = delete;
    WindowScrollBar& operator=(const WindowScrollBar&) = delete;

    // Range min..max, page and position together; the bar shows only while
    // the page is not larger than the range (max - min + 1).
    void SetInfo(int min, int max, int page, int pos);
    bool Shown() const { return shown_; }
    int Min() const { return min_; }
    int Max() const { return max_; }
    int Page() const { return page_; }
    int Pos() const { return pos_; }
    // Where the bar sits, in the owner's widget coordinates.
    void Place(const QRect& r);
    QScrollBar* Bar() const { return bar_; }

private:
    void Report(int code, int pos);
    void Restore();

    QScrollBar* bar_;
    Handler onScroll_;
    int min_ = 0, max_ = 0, page_ = 0, pos_ = 0;
    bool shown_ = false;
};

}  // namespace plat
