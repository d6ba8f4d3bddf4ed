#pragma once
// A drawing surface whose content may be larger than its client area. It
// keeps the rectangle the content occupies and turns scroll-bar actions into
// requests to move the content, which a derived control carries out.
#include <memory>

#include "controls/ScrollMath.h"
#include "platform/forms/Controls.h"
#include "platform/forms/ScrollBars.h"

class KWScrollingCanvas;

// Per-axis settings.
class KWScrollingCanvasScrollBar {
public:
    KWScrollingCanvasScrollBar(KWScrollingCanvas* control, int kind) : control_(control), kind_(kind) {}

    int Increment() const { return increment_; }
    void SetIncrement(int v) { increment_ = v; }
    int Kind() const { return kind_; }  // 0 horizontal, 1 vertical
    int Margin() const { return margin_; }  // kept, takes no part in the layout
    void SetMargin(int v) { margin_ = v; }
    bool Tracking() const { return tracking_; }
    void SetTracking(bool v) { tracking_ = v; }
    KWScrollingCanvas* Control() const { return control_; }
    // Copies the increment only.
    void Assign(const KWScrollingCanvasScrollBar& other) { increment_ = other.increment_; }

private:
    KWScrollingCanvas* control_;
    int increment_ = 8;
    int kind_;
    int margin_ = 0;
    bool tracking_ = false;
};

class KWScrollingCanvas : public TCustomControl {
public:
    explicit KWScrollingCanvas(TComponent* owner);
    ~KWScrollingCanvas() override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle b);
    KWScrollingCanvasScrollBar& HorzScrollBar() { return horzSettings_; }
    KWScrollingCanvasScrollBar& VertScrollBar() { return vertSettings_; }

    // Sets the content rectangle and the scroll bars.
    void SetRange(int left, int top, int right, int bottom);
    void SetRangeLeft(int v) { SetRange(v, top_, right_, bottom_); }
    void SetRangeTop(int v) { SetRange(left_, v, right_, bottom_); }
    void SetRangeRight(int v) { SetRange(left_, top_, v, bottom_); }
    void SetRangeBottom(int v) { SetRange(left_, top_, right_, v); }
    TRect ContentRect() const { return {left_, top_, right_, bottom_}; }
    int ContentWidth() const { return right_ - left_; }
    int ContentHeight() const { return bottom_ - top_; }

    virtual void HandleHorzScroll(const TScrollMessage& msg);
    virtual void HandleVertScroll(const TScrollMessage& msg);

    // The window scroll bars, for inspection.
    plat::WindowScrollBar& HorzBar() { return *hbar_; }
    plat::WindowScrollBar& VertBar() { return *vbar_; }

    void SetBounds(int left, int top, int width, int height) override;

protected:
    virtual void AdjustToClient();
    virtual void PaintContent() {}
    virtual void ScrollBy(int dx, int dy) { (void)dx, (void)dy; }
    virtual void ScrollEnded() {}

    void Paint() override { PaintContent(); }
    TRect NonClientMargins() const override;
    void PaintNonClient(TCanvas& c) override;
    // The wheel scrolls by line steps, as many per notch as the desktop asks;
    // sideways (a tilted wheel, or Shift held) along the horizontal axis.
    void wheelEvent(QWheelEvent* e) override;

private:
    // Moves the content along one axis as a scroll code asks, by `lines`
    // increments for the line codes.
    void ScrollAxis(bool horizontal, int code, int thumbPos, int lines);
    kw::ScrollFrame Frame() const;
    plat::ScrollBarFrame BarFrame() const;
    void PlaceBars();

    TFormBorderStyle borderStyle_ = bsNone;
    KWScrollingCanvasScrollBar horzSettings_{this, 0};
    KWScrollingCanvasScrollBar vertSettings_{this, 1};
    int top_ = 0, left_ = 0, bottom_ = 0, right_ = 0;
    bool hShown_ = false, vShown_ = false;
    plat::WheelLines wheel_;
    std::unique_ptr<plat::WindowScrollBar> hbar_, vbar_;
};
