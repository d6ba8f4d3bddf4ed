/*
 * Scrolls by shifting child controls and derives the range from where they stand. Changes to
 * children arrive through the event filter and lead to UpdateScrollRange, which measures the
 * content, decides on the bars and pulls the positions back into range. User actions, the wheel
 * and ScrollInView all end in ScrollTo, the one place where a position changes. updating_ stops
 * the moves made here from starting another measurement, and held_ postpones the work until the
 * last EndUpdate.
 */
#include "platform/forms/ScrollBox.h"

#include <QChildEvent>

#include <algorithm>
#include <unordered_set>

void TControlScrollBar::SetPosition(int v) { box_.ScrollTo(*this, v); }

TScrollBox::TScrollBox(TComponent* owner) : TWinControl(owner) {
    // Both bars exist before the first SetBounds, because Resize places them through these
    // pointers.
    hbar_ = std::make_unique<plat::WindowScrollBar>(*this, plat::WindowScrollBar::Horizontal,
                                                    [this](const TScrollMessage& m) { OnScroll(horz_, m); });
    vbar_ = std::make_unique<plat::WindowScrollBar>(*this, plat::WindowScrollBar::Vertical,
                                                    [this](const TScrollMessage& m) { OnScroll(vert_, m); });
    SetBounds(0, 0, 185, 41);
}

TScrollBox::~TScrollBox() {
    // Comes first, because UpdateScrollRange and EndUpdate turn back once IsDestroying holds.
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

// The range is an extent, so the last position is one less: a range of 300 with a client of 200
// gives 0..299 and page 200, whose highest bar position is 100, the same limit that Clamped sets.
void TScrollBox::SyncBars() {
    hbar_->SetInfo(0, std::max(0, horz_.range_ - 1), ClientWidth(), horz_.position_);
    vbar_->SetInfo(0, std::max(0, vert_.range_ - 1), ClientHeight(), vert_.position_);
}

namespace {
// Where an axis must scroll to show the span near..far (in the view at `position`) whole, or
// its near edge when it is larger than the client extent; the least move that does.
int InViewPosition(int position, int nearEdge, int farEdge, int client) {
    // The near edge wins: at position 100, a child starting at -30 needs 70.
    if (nearEdge < 0) return position + nearEdge;
    // With a client of 200 at position 0, a span 150..250 needs 50. A span 50..400 is too large,
    // so the min takes 250 in place of 400 and the result, 50, puts its near edge at the start.
    if (farEdge > client) return position + std::min(farEdge, nearEdge + client) - client;
    return position;
}

// The inner max keeps the upper limit at 0 when the content is smaller than the client area, as
// clamp needs a limit not below 0.
int Clamped(int position, int range, int client) { return std::clamp(position, 0, std::max(0, range - client)); }
}  // namespace

void TScrollBox::NeedBars(int right, int bottom, bool& showH, bool& showV) const {
    // One bar can make room short for the other.
    int e = BarFrame().Edge();
    int bareW = std::max(0, Width() - 2 * e), bareH = std::max(0, Height() - 2 * e);
    int vw = plat::GetSystemMetrics(SM_CXVSCROLL), hh = plat::GetSystemMetrics(SM_CYHSCROLL);
    showH = right > bareW;
    showV = bottom > bareH;
    // With no border, a box 200 wide and 100 high and bars 17 thick, content of 190 by 150 needs
    // the vertical bar; that leaves 183, so the horizontal one is needed too. One further look at
    // each axis settles it, since bars are only ever added.
    showH = showH || (showV && right > bareW - vw);
    showV = showV || (showH && bottom > bareH - hh);
}

// Works from the bars passed in, not those on screen, so ScrollAsAsked can try out a layout
// without changing the frame.
TPoint TScrollBox::ClientSizeWith(bool showH, bool showV) const {
    const TRect m = plat::ScrollBarFrame{borderStyle_, showH, showV}.Margins();
    return {std::max(0, Width() - m.Left - m.Right), std::max(0, Height() - m.Top - m.Bottom)};
}

void TScrollBox::UpdateScrollRange() {
    // Placing bars, changing the frame and moving children can all lead back here; the flag ends
    // such nested calls.
    if (updating_ || IsDestroying()) return;
    if (held_ > 0) {
        rangeWaits_ = true;
        return;
    }
    updating_ = true;
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        // Hidden and aligned children add nothing to the range.
        if (!c->Visible() || c->Align() != alNone) continue;
        // Left is relative to the scrolled view, so the position is added back: a child at -40,
        // 100 wide, at position 60 reaches 120 in the content.
        right = std::max(right, c->Left() + c->Width() + horz_.position_);
        bottom = std::max(bottom, c->Top() + c->Height() + vert_.position_);
    }
    horz_.range_ = right;
    vert_.range_ = bottom;
    bool showH, showV;
    NeedBars(right, bottom, showH, showV);
    // The frame is rebuilt only when a bar appears or disappears.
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
    // Needed even if nothing scrolled: ScrollTo returns early when the position stays, yet the
    // range or the client size may be new.
    SyncBars();
    updating_ = false;
}

void TScrollBox::BeginUpdate() {
    // Nor is anything in it repainted meanwhile: a child that comes out of sight would still
    // be listed for painting by each change, and each such listing costs every later
    // change of a child a search through the list.
    if (held_++ == 0) {
        // Saved by the outermost call only; a nested one would store the false set here, and
        // redrawing would stay off afterwards.
        redrawWas_ = Redraw();
        SetRedraw(false);
    }
}

void TScrollBox::EndUpdate() {
    // A call without a matching BeginUpdate does nothing. The count drops before the work below,
    // since UpdateScrollRange only takes a note while it is above 0.
    if (held_ == 0 || --held_ > 0 || IsDestroying()) return;
    // ScrollAsAsked updates the range itself, so a waiting update needs no second run.
    if (!askedInView_.empty()) ScrollAsAsked();
    else if (rangeWaits_) UpdateScrollRange();
    rangeWaits_ = false;
    SetRedraw(redrawWas_);
}

// Replays the remembered calls on numbers alone and moves the children at the end. Children that
// have since gone, been hidden, aligned or given another parent are passed over.
void TScrollBox::ScrollAsAsked() {
    std::vector<plat::ControlRef<TControl>> asked;
    asked.swap(askedInView_);
    // Each asked child counts towards the range from its first call on, as it would have
    // had it come then; every other child from the start.
    auto counts = [this](TControl* c) { return c && c->Parent() == this && c->Visible() && c->Align() == alNone; };
    // Children whose share in the range must wait for their turn in the replay.
    std::unordered_set<TControl*> later;
    for (auto& c : asked)
        if (counts(c.Get())) later.insert(c.Get());
    const int h0 = horz_.position_, v0 = vert_.position_;
    int right = 0, bottom = 0;
    for (int i = 0; i < ControlCount(); ++i) {
        TControl* c = Controls(i);
        if (!counts(c) || later.count(c)) continue;
        right = std::max(right, c->Left() + c->Width() + h0);
        bottom = std::max(bottom, c->Top() + c->Height() + v0);
    }
    // The replayed positions. The children still stand as scrolled to h0 and v0, so with h0 at 0 a
    // child at Left 300 would appear at 250 once h is 50.
    int h = h0, v = v0;
    for (auto& ref : asked) {
        TControl* c = ref.Get();
        if (!counts(c)) continue;
        right = std::max(right, c->Left() + c->Width() + h0);
        bottom = std::max(bottom, c->Top() + c->Height() + v0);
        bool showH, showV;
        NeedBars(right, bottom, showH, showV);
        const TPoint client = ClientSizeWith(showH, showV);
        // Where the child stands in a view scrolled to h, v.
        const TRect r = c->BoundsRect().Offset(h0 - h, v0 - v);
        h = Clamped(InViewPosition(Clamped(h, right, client.x), r.Left, r.Right, client.x), right, client.x);
        v = Clamped(InViewPosition(Clamped(v, bottom, client.y), r.Top, r.Bottom, client.y), bottom, client.y);
    }
    // Must come before the scrolls, which clamp against the range and client size set here.
    UpdateScrollRange();
    ScrollTo(horz_, h);
    ScrollTo(vert_, v);
}

void TScrollBox::ScrollTo(TControlScrollBar& bar, int position) {
    position = Clamped(position, bar.range_, ClientExtent(bar));
    // The children move against the scroll: going from 30 to 50 gives -20 and shifts them to the
    // left or up.
    int delta = bar.position_ - position;
    if (delta == 0) return;
    bar.position_ = position;
    // UpdateScrollRange calls this with the flag already set; resetting it to false outright would
    // end that guard too early.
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

// Works out a wanted position without checking its limits, as ScrollTo clamps it: a line up from 4
// with an increment of 8 asks for -4 and ends at 0.
void TScrollBox::OnScroll(TControlScrollBar& bar, const TScrollMessage& m) {
    int p = bar.position_, client = ClientExtent(bar);
    switch (m.ScrollCode) {
        case SB_LINEUP: p -= bar.increment_; break;
        case SB_LINEDOWN: p += bar.increment_; break;
        case SB_PAGEUP: p -= client; break;
        case SB_PAGEDOWN: p += client; break;
        case SB_THUMBTRACK:
            // Without tracking the content stays put during a drag and jumps when the release
            // sends SB_THUMBPOSITION.
            if (!bar.tracking_) return;
            p = m.Pos;
            break;
        case SB_THUMBPOSITION: p = m.Pos; break;
        case SB_TOP: p = 0; break;
        // Past the end on purpose; clamping makes it the range less the client extent.
        case SB_BOTTOM: p = bar.range_; break;
        default: return;
    }
    ScrollTo(bar, p);
}

// Only a visible direct child is scrolled to; null and deeper descendants are ignored.
void TScrollBox::ScrollInView(TControl* c) {
    if (!c || c->Parent() != this || !c->Visible()) return;
    if (held_ > 0) {
        askedInView_.emplace_back(c);
        return;
    }
    // The child may be new or moved, and a stale range would clamp the scroll short of it.
    UpdateScrollRange();
    TRect r = c->BoundsRect();
    ScrollTo(horz_, InViewPosition(horz_.position_, r.Left, r.Right, ClientWidth()));
    r = c->BoundsRect();
    ScrollTo(vert_, InViewPosition(vert_.position_, r.Top, r.Bottom, ClientHeight()));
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
        // The two Qt scroll bars are children as well, but no TControl, so they are not listened
        // to.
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
            // A child that has moved to another parent may still carry this filter; its events no
            // longer concern the range.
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
        // Lines are positive for a turn away from the user, which lowers the position: 3 lines at
        // an increment of 8 scroll back by 24 pixels.
        ScrollTo(bar, bar.position_ - lines * bar.increment_);
    });
}
