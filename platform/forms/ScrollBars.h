#pragma once
// Window scroll bars: a Qt scroll bar placed in a control's non-client area,
// set with range, page and position in one call, and reporting the user's
// actions as scroll codes.
#include <functional>

#include <QRect>

class QScrollBar;
class TControl;

enum : int {
    SB_LINEUP = 0,
    SB_LINELEFT = 0,
    SB_LINEDOWN = 1,
    SB_LINERIGHT = 1,
    SB_PAGEUP = 2,
    SB_PAGELEFT = 2,
    SB_PAGEDOWN = 3,
    SB_PAGERIGHT = 3,
    SB_THUMBPOSITION = 4,
    SB_THUMBTRACK = 5,
    SB_TOP = 6,
    SB_LEFT = 6,
    SB_BOTTOM = 7,
    SB_RIGHT = 7,
    SB_ENDSCROLL = 8,
};

struct TScrollMessage {
    int ScrollCode = 0;
    int Pos = 0;
};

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
