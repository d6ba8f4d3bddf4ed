#include "platform/forms/ScrollBox.h"

#include <QChildEvent>

#include <algorithm>

void TControlScrollBar::SetPosition(int v) { box_.ScrollTo(*this, v); }

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
    hbar_ = std::make_unique<plat::WindowScrollBar>(*this, plat::WindowScrollBar::Horizontal,
                                                    [this](const TScrollMessage& m) { OnScroll(horz_, m); });
    vbar_ = std::make_unique<plat::WindowScrollBar>(*this, plat::WindowScrollBar::Vertical,
                                                    [this](const TScrollMessage& m) { OnScroll(vert_, m); });
    SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox() {
    MarkDestroying();
    // Children may outlive the box's own part: they stop reporting to it.
    for (int i = 0; i < ControlCount(); ++i) Controls(i)->removeEventFilter(this);
}

void TScrollBox::SetBorderStyle(TBorderStyle b) {
    if (b == borderStyle_) return;
    borderStyle_ = b;
    FrameChanged();
    UpdateScrollRange();
}

plat::ScrollBarFrame TScrollBox::BarFrame() const { return {borderStyle_, horz_.shown_, vert_.shown_}; }

TRect TScrollBox::NonClientMargins() const { return BarFrame().Margins(); }

void TScrollBox::PaintNonClient(TCanvas& c) { BarFrame().Paint(c, Width(), Height()); }

void TScrollBox::PlaceBars() { BarFrame().Place(*hbar_, *vbar_, Width(), Height()); }

void TScrollBox::SyncBars() {
    hbar_->SetInfo(0, std::max(0, horz_.range_ - 1), ClientWidth(), horz_.position_);
    vbar_->SetInfo(0, std::max(0, vert_.range_ - 1), ClientHeight(), vert_.position_);
}

void TScrollBox::UpdateScrollRange() {
    if (updating_ || IsDestroying()) return;
    updating_ = true;
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!c->Visible() || c->Align() != alNone) continue;
        right = std::max(right, c->Left() + c->Width() + horz_.position_);
        bottom = std::max(bottom, c->Top() + c->Height() + vert_.position_);
    }
    horz_.range_ = right;
    vert_.range_ = bottom;
    // Which bars the content needs; one bar can make room short for the other.
    int e = BarFrame().Edge();
    int bareW = std::max(0, Width() - 2 * e), bareH = std::max(0, Height() - 2 * e);
    int vw = plat::GetSystemMetrics(SM_CXVSCROLL), hh = plat::GetSystemMetrics(SM_CYHSCROLL);
    bool showH = right > bareW, showV = bottom > bareH;
    showH = showH || (showV && right > bareW - vw);
    showV = showV || (showH && bottom > bareH - hh);
    bool frame = showH != horz_.shown_ || showV != vert_.shown_;
    horz_.shown_ = showH;
    vert_.shown_ = showV;
    if (frame) {
        PlaceBars();
        FrameChanged();
    }
    // A shrunk range can leave the position beyond its end.
    ScrollTo(horz_, horz_.position_);
    ScrollTo(vert_, vert_.position_);
    SyncBars();
    updating_ = false;
}

void TScrollBox::ScrollTo(TControlScrollBar& bar, int position) {
    int limit = std::max(0, bar.range_ - ClientExtent(bar));
    position = std::clamp(position, 0, limit);
    int delta = bar.position_ - position;
    if (delta == 0) return;
    bar.position_ = position;
    bool was = updating_;
    updating_ = true;  // the children's moves change no range
    DisableAlign();
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (c->Align() != alNone) continue;
        if (bar.horizontal_) c->OffsetBounds(delta, 0);
        else c->OffsetBounds(0, delta);
    }
    EnableAlign();
    updating_ = was;
    SyncBars();
    Invalidate();
}

void TScrollBox::OnScroll(TControlScrollBar& bar, const TScrollMessage& m) {
    int p = bar.position_, client = ClientExtent(bar);
    switch (m.ScrollCode) {
        case SB_LINEUP: p -= bar.increment_; break;
        case SB_LINEDOWN: p += bar.increment_; break;
        case SB_PAGEUP: p -= client; break;
        case SB_PAGEDOWN: p += client; break;
        case SB_THUMBTRACK:
            if (!bar.tracking_) return;
            p = m.Pos;
            break;
        case SB_THUMBPOSITION: p = m.Pos; break;
        case SB_TOP: p = 0; break;
        case SB_BOTTOM: p = bar.range_; break;
        default: return;
    }
    ScrollTo(bar, p);
}

void TScrollBox::ScrollInView(TControl* c) {
    if (!c || c->Parent() != this || !c->Visible()) return;
    UpdateScrollRange();
    TRect r = c->BoundsRect();
    if (r.Left < 0) {
        ScrollTo(horz_, horz_.position_ + r.Left);
    } else if (r.Right > ClientWidth()) {
        if (r.Width() > ClientWidth()) r.Right = r.Left + ClientWidth();
        ScrollTo(horz_, horz_.position_ + r.Right - ClientWidth());
    }
    r = c->BoundsRect();
    if (r.Top < 0) {
        ScrollTo(vert_, vert_.position_ + r.Top);
    } else if (r.Bottom > ClientHeight()) {
        if (r.Height() > ClientHeight()) r.Bottom = r.Top + ClientHeight();
        ScrollTo(vert_, vert_.position_ + r.Bottom - ClientHeight());
    }
}

void TScrollBox::Resize() {
    TWinControl::Resize();
    PlaceBars();
    UpdateScrollRange();
}

bool TScrollBox::event(QEvent* e) {
    if (e->type() == QEvent::ChildAdded) {
        // Hear of the child's moves, resizes, showing and hiding.
        QObject* child = static_cast<QChildEvent*>(e)->child();
        if (dynamic_cast<TControl*>(child)) child->installEventFilter(this);
    } else if (e->type() == QEvent::ChildRemoved) {
        plat::Guard([&] { UpdateScrollRange(); });
    }
    return TWinControl::event(e);
}

bool TScrollBox::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::ShowToParent:
        case QEvent::HideToParent:
            if (watched->parent() == this) plat::Guard([&] { UpdateScrollRange(); });
            break;
        default: break;
    }
    return TWinControl::eventFilter(watched, e);
}

void TScrollBox::showEvent(QShowEvent* e) {
    TWinControl::showEvent(e);
    plat::Guard([&] { UpdateScrollRange(); });
}

void TScrollBox::wheelEvent(QWheelEvent* e) {
    wheel_.Take(e, [this](bool horizontal, int lines) {
        TControlScrollBar& bar = horizontal ? horz_ : vert_;
        ScrollTo(bar, bar.position_ - lines * bar.increment_);
    });
}
