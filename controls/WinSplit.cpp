/*
 * Lets the user resize a neighbouring control by dragging a bar. During the drag only an inverted
 * line moves; the target gets its new size once, when the mouse button is released. splitOffset_
 * carries the state from MoveSplit to EndSplit: it places the line and, added to or subtracted
 * from the target's present size, gives the new one. The target's Align decides the direction and
 * the sign.
 */
#include "controls/WinSplit.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

#include "platform/forms/Forms.h"

namespace {
// The inverted picture of what lies under the line, shown above the
// parent's children.
class LineOverlay : public QWidget {
public:
    explicit LineOverlay(QWidget* parent) : QWidget(parent) {
        // The line lies under the pointer during a drag and must not take the mouse events meant
        // for the splitter.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    QImage picture;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        if (picture.isNull()) p.fillRect(rect(), Qt::black);
        else p.drawImage(0, 0, picture);
    }
};
}  // namespace

TWinSplit::TWinSplit(TComponent* owner) : TCustomPanel(owner) {
    SetCaption("");
    SetTabStop(false);
    SetBounds(Left(), Top(), 3, 100);
    SetParentColor(true);
}

TWinSplit::~TWinSplit() {
    MarkDestroying();
    // The overlay is a child of the splitter's parent, so it would not be destroyed along with the
    // splitter.
    delete overlay_.data();
}

void TWinSplit::SetTargetControl(TWinControl* c) {
    // Passing the current target again is allowed: the notification is removed and requested anew,
    // and the Align is read afresh. BeginSplit relies on this.
    if (target_) RemoveFreeNotification(target_);
    if (c == this) c = nullptr;
    if (c && (c->Align() == alNone || c->Align() == alClient)) c = nullptr;  // no edge to sit beside
    target_ = c;
    if (!c) {
        SetAlign(alNone);
        SetCursor(crDefault);
        return;
    }
    FreeNotification(c);
    vertical_ = c->Align() == alLeft || c->Align() == alRight;
    SetAlign(c->Align());
    SetCursor(vertical_ ? crHSplit : crVSplit);
}

void TWinSplit::SetMinTargetSize(int v) {
    if (v < 0) v = 0;
    // A maximum of 0 means no limit. Otherwise the minimum stops at the maximum: with 200 set, 300
    // becomes 200.
    if (maxTargetSize_ != 0 && v >= maxTargetSize_) v = maxTargetSize_;
    minTargetSize_ = v;
}

void TWinSplit::SetMaxTargetSize(int v) {
    // It becomes 1 because 0 would switch the limit off; with a minimum of 50 the next line raises
    // it to 50.
    if (v < 0) v = 1;  // a limit below nothing: as small as the minimum allows
    if (v != 0 && v <= minTargetSize_) v = minTargetSize_;
    maxTargetSize_ = v;
}

void TWinSplit::Notification(TComponent* component, TOperation op) {
    TCustomPanel::Notification(component, op);
    if (op == opRemove && component == target_) {
        // The target is going: end a running split without resizing anything.
        target_ = nullptr;
        if (splitting_) {
            StopSplit();
            splitOffset_ = {0, 0};
            if (OnEndSplit) OnEndSplit(this);
        }
    }
}

TWinControl* TWinSplit::ParentForm() const {
    for (TWinControl* p = Parent(); p; p = p->Parent())
        if (dynamic_cast<TForm*>(p)) return p;
    return nullptr;
}

void TWinSplit::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomPanel::MouseDown(button, shift, x, y);
    // The comparison is exact, so a press with Shift, Ctrl or another button held does not start a
    // split.
    if (button == mbLeft && shift.bits == ssLeft) BeginSplit();
}

void TWinSplit::MouseMove(TShiftState shift, int x, int y) {
    TCustomPanel::MouseMove(shift, x, y);
    if (splitting_ && ParentForm()) MoveSplit(x, y);
}

void TWinSplit::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    TCustomPanel::MouseUp(button, shift, x, y);
    // The release of any button ends the split.
    if (splitting_) EndSplit();
}

void TWinSplit::BeginSplit() {
    if (!ParentForm() || !target_) return;
    SetTargetControl(target_);  // its Align may have changed since
    // The call above clears the target if its Align no longer gives it an edge.
    if (!target_) return;
    TAlign a = Align();
    // SetTargetControl lets through an Align that is none of the four sides, with vertical_ false;
    // such a target is not split.
    bool fits = vertical_ ? (a == alLeft || a == alRight) : (a == alTop || a == alBottom);
    if (!fits) return;
    if (OnBeginSplit) OnBeginSplit(this);
    splitting_ = true;
    SetMouseCapture(true);
    splitOffset_ = {0, 0};
    ShowLine();
}

void TWinSplit::MoveSplit(int x, int y) {
    if (OnMoveSplit) OnMoveSplit(this);
    HideLine();
    if (vertical_) splitOffset_.x = x;
    else splitOffset_.y = y;
    // Past a limit the line stops where the target would reach it.
    bool clamped = false;
    int size = ClampTargetSize(clamped);
    // For a left-aligned target 150 wide with a maximum of 180, x = 40 asks for 190; the size
    // becomes 180 and the offset 30.
    if (clamped) splitOffset_ = OffsetForSize(size);
    ShowLine();
}

void TWinSplit::EndSplit() {
    StopSplit();
    if (OnEndSplit) OnEndSplit(this);
    // Tested after the event because its handler may have removed the target. The offset must
    // survive until the size is computed, so it is cleared last; a click without a move has offset
    // 0 and still applies the limits.
    if (target_) {
        bool clamped = false;
        int size = ClampTargetSize(clamped);
        if (vertical_) target_->SetWidth(size);
        else target_->SetHeight(size);
    }
    splitOffset_ = {0, 0};
}

// Leaves splitOffset_ alone, since EndSplit needs it afterwards.
void TWinSplit::StopSplit() {
    splitting_ = false;
    HideLine();
    SetMouseCapture(false);
}

int TWinSplit::ClampTargetSize(bool& clamped) {
    clamped = false;
    if (!target_) return 0;
    int size = 0;
    switch (Align()) {
        case alLeft: size = target_->Width() + splitOffset_.x; break;
        // A target on the right or at the bottom shrinks as the line moves towards higher
        // coordinates, hence the minus.
        case alRight: size = target_->Width() - splitOffset_.x; break;
        case alTop: size = target_->Height() + splitOffset_.y; break;
        case alBottom: size = target_->Height() - splitOffset_.y; break;
        default: return vertical_ ? target_->Width() : target_->Height();
    }
    if (size < minTargetSize_) {
        size = minTargetSize_;
        clamped = true;
    }
    if (maxTargetSize_ != 0 && size > maxTargetSize_) {
        size = maxTargetSize_;
        clamped = true;
    }
    return size;
}

// The inverse of the sums in ClampTargetSize, leaving the other axis unchanged. It needs a target,
// which holds whenever clamped came back true.
TPoint TWinSplit::OffsetForSize(int size) const {
    TPoint o = splitOffset_;
    switch (Align()) {
        case alLeft: o.x = size - target_->Width(); break;
        case alRight: o.x = target_->Width() - size; break;
        case alTop: o.y = size - target_->Height(); break;
        case alBottom: o.y = target_->Height() - size; break;
        default: break;
    }
    return o;
}

void TWinSplit::ShowLine() {
    TWinControl* p = Parent();
    if (!p) return;
    line_ = vertical_ ? Bounds(Left() + splitOffset_.x, Top(), Width(), Height())
                      : Bounds(Left(), Top() + splitOffset_.y, Width(), Height());
    // After a change of parent the old overlay would sit in the wrong widget; deleting it empties
    // overlay_, so the next line makes a new one.
    if (overlay_ && overlay_->parentWidget() != p) delete overlay_.data();
    if (!overlay_) overlay_ = new LineOverlay(p);
    auto* ov = static_cast<LineOverlay*>(overlay_.data());
    // Going through screen coordinates turns the parent's client coordinates into those of its
    // widget, which grab and setGeometry expect.
    TPoint s = p->ClientToScreen({line_.Left, line_.Top});
    QPoint at = p->mapFromGlobal(QPoint(s.x, s.y));
    QRect r(at, QSize(line_.Width(), line_.Height()));
    // grab also renders child widgets, so a visible line would end up in its own picture and be
    // inverted back.
    ov->hide();
    ov->picture = p->grab(r).toImage().convertToFormat(QImage::Format_RGB32);
    ov->picture.invertPixels();
    ov->setGeometry(r);
    ov->raise();
    ov->show();
    lineShown_ = true;
}

void TWinSplit::HideLine() {
    if (overlay_) overlay_->hide();
    lineShown_ = false;
}
