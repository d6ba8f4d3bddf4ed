#pragma once
// Window scroll bars: a Qt scroll bar placed in a control's non-client area,
// set with range, page and position in one call, and reporting the user's
// actions as scroll codes; with the frame and the wheel handling that the
// controls keeping such bars share.
#include <functional>

#include <QRect>

#include "platform/forms/Controls.h"
#include "platform/forms/ScrollCodes.h"

class QScrollBar;
class QWheelEvent;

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

// The non-client frame of a control with a pair of window scroll bars: its
// border (a bsSingle one is the 2-pixel sunken client edge) and which bars
// show, along the right and the bottom inside the border.
struct ScrollBarFrame {
    TBorderStyle border = bsNone;
    bool hShown = false;
    bool vShown = false;

    int Edge() const { return border == bsSingle ? 2 : 0; }
    TRect Margins() const;
    // The border, and the square where the two bars meet.
    void Paint(TCanvas& c, int width, int height) const;
    void Place(WindowScrollBar& horz, WindowScrollBar& vert, int width, int height) const;
};

// The wheel in line steps: as many lines per notch as the desktop asks,
// sideways for a tilted wheel or with Shift held. A fine-grained wheel's
// part of a notch waits for the next turn.
class WheelLines {
public:
    // Takes the event; once it completes a notch, scroll(horizontal, lines)
    // with lines > 0 for a turn away from the user.
    void Take(QWheelEvent* e, const std::function<void(bool horizontal, int lines)>& scroll);

private:
    int rest_ = 0;  // eighths of a degree
};

}  // namespace plat
