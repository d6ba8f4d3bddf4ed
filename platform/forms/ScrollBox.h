#pragma once
// A scroll box: a windowed control whose children may reach beyond its client
// area. The scroll range follows the children (the farthest right and bottom
// edge of every visible, unaligned child, from the content's origin), and
// scrolling moves the children themselves (OffsetBounds: a scroll is no
// change of bounds that a child hears of), so a child's Left + the
// horizontal position is its place in the content.
#include <memory>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/forms/ScrollBars.h"

class TScrollBox;

// One axis of a scroll box.
class TControlScrollBar {
public:
    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v < 1 ? 1 : v; }
    bool Tracking() const { return tracking_; }
    void SetTracking(bool v) { tracking_ = v; }
    // Held within 0..Range - client size; the children move with it.
    int Position() const { return position_; }
    void SetPosition(int v);
    int Range() const { return range_; }
    bool IsScrollBarVisible() const { return shown_; }

private:
    friend class TScrollBox;
    TControlScrollBar(TScrollBox& box, bool horizontal) : box_(box), horizontal_(horizontal) {}
    TScrollBox& box_;
    bool horizontal_;
    int increment_ = 8;
    bool tracking_ = false;
    int position_ = 0;
    int range_ = 0;
    bool shown_ = false;
};

class TScrollBox : public TWinControl {
public:
    explicit TScrollBox(TComponent* owner);
    ~TScrollBox() override;

    TControlScrollBar& HorzScrollBar() { return horz_; }
    TControlScrollBar& VertScrollBar() { return vert_; }
    TBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TBorderStyle b);

    // Scrolls the least that shows a child whole (its top-left when it is
    // larger than the client area).
    void ScrollInView(TControl* control);
    // Recomputes the ranges and the bars from the children. The box does
    // this itself whenever a child moves, changes size, shows or hides.
    void UpdateScrollRange();
    // For many children coming or going at once (nestable): while updates
    // are held, nothing in the box repaints, the range and the scroll
    // positions stay as they are, and each ScrollInView is remembered. The
    // last EndUpdate recomputes the range once and scrolls where the
    // remembered calls, made in turn as each child came, would have left the
    // box, moving the children once. Every update of the range, and every
    // scroll, walks all the children: held, a thousand children coming one by
    // one cost a thousand steps, not a million.
    void BeginUpdate();
    void EndUpdate();

protected:
    TRect NonClientMargins() const override;
    void PaintNonClient(TCanvas& c) override;
    void Resize() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    // The wheel scrolls by line steps, as many per notch as the desktop asks;
    // sideways (a tilted wheel, or Shift held) along the horizontal axis.
    void wheelEvent(QWheelEvent* e) override;

private:
    friend class TControlScrollBar;
    // Moves the content so that an axis shows `position`.
    void ScrollTo(TControlScrollBar& bar, int position);
    // Which bars a content reaching right, bottom needs.
    void NeedBars(int right, int bottom, bool& showH, bool& showV) const;
    // The client area's size with those bars shown.
    TPoint ClientSizeWith(bool showH, bool showV) const;
    // The remembered ScrollInView calls, worked out on the children where they
    // stand, then the range, the bars and one scroll.
    void ScrollAsAsked();
    void OnScroll(TControlScrollBar& bar, const TScrollMessage& m);
    plat::ScrollBarFrame BarFrame() const;
    void PlaceBars();
    void SyncBars();
    int ClientExtent(const TControlScrollBar& bar) const { return bar.horizontal_ ? ClientWidth() : ClientHeight(); }

    TControlScrollBar horz_{*this, true};
    TControlScrollBar vert_{*this, false};
    TBorderStyle borderStyle_ = bsSingle;
    std::unique_ptr<plat::WindowScrollBar> hbar_, vbar_;
    bool updating_ = false;
    int held_ = 0;
    bool rangeWaits_ = false;
    bool redrawWas_ = true;
    std::vector<plat::ControlRef<TControl>> askedInView_;
    plat::WheelLines wheel_;
};
