#pragma once
// A scroll box: a windowed control whose children may reach beyond its client
// area. The scroll range follows the children (the farthest right and bottom
// edge of every visible, unaligned child, from the content's origin), and
// scrolling moves the children themselves (OffsetBounds: a scroll is no
// change of bounds that a child hears of), so a child's Left + the
// horizontal position is its place in the content.
#include <memory>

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
    plat::WheelLines wheel_;
};
