#pragma once
// A thin bar the user drags to resize the neighbouring control it serves.
// It takes its target's Align, so it sits right beside it, shows an inverted
// line while dragged, and applies the new size, held within the limits,
// when the mouse is released.
#include <QPointer>
#include <QWidget>

#include "platform/forms/ExtCtrls.h"

class TWinSplit : public TCustomPanel {
public:
    explicit TWinSplit(TComponent* owner);
    ~TWinSplit() override;

    TWinControl* TargetControl() const { return target_; }
    // None (or the splitter itself) clears it; a control aligned alNone or
    // alClient is refused (the splitter then has no target and does nothing).
    void SetTargetControl(TWinControl* c);
    // 0 means no upper limit; a maximum at or below the minimum becomes the
    // minimum, a minimum at or above a maximum becomes the maximum.
    int MinTargetSize() const { return minTargetSize_; }
    void SetMinTargetSize(int v);
    int MaxTargetSize() const { return maxTargetSize_; }
    void SetMaxTargetSize(int v);

    bool Vertical() const { return vertical_; }
    bool Splitting() const { return splitting_; }
    TPoint SplitOffset() const { return splitOffset_; }
    // The line shown during a drag, in the parent's client coordinates; empty otherwise.
    TRect SplitLine() const { return lineShown_ ? line_ : TRect{}; }

    TNotifyEvent OnBeginSplit, OnMoveSplit, OnEndSplit;

protected:
    void Notification(TComponent* component, TOperation op) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;

    virtual void BeginSplit();
    virtual void MoveSplit(int x, int y);
    virtual void EndSplit();
    // The target's size the offset proposes, held within the limits.
    virtual int ClampTargetSize(bool& clamped);

private:
    TWinControl* ParentForm() const;
    // The offset that gives the target exactly this size.
    TPoint OffsetForSize(int size) const;
    void ShowLine();
    void HideLine();
    void StopSplit();

    TWinControl* target_ = nullptr;
    bool vertical_ = false;
    bool splitting_ = false;
    TPoint splitOffset_;
    int minTargetSize_ = 0;
    int maxTargetSize_ = 0;
    QPointer<QWidget> overlay_;  // a child of the parent, which may go first
    TRect line_;
    bool lineShown_ = false;
};
