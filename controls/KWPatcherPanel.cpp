/*
 * Edits a graph of boxes and the lines that join their outlets to inlets. Drawing goes through
 * three bitmaps: scene_ holds the picture at rest, work_ is a copy of it plus whatever is being
 * dragged, and window_ is what PaintContent puts on the screen. A change is therefore seen after
 * RenderScene draws the scene and ShowScene copies it, and a Batch holds both back until it ends.
 * Deleting has two stages: the Tell methods fire the events, detach and leave empty slots, and
 * Sweep later frees the objects. The node list runs from the lowest box to the topmost, so loops
 * over it must expect empty slots and keep that order.
 */
#include "controls/KWPatcherPanel.h"

#include <algorithm>
#include <iterator>

#include "platform/seams/layout.h"

namespace {
// Each item is in a list once, and what goes is mostly what came last: looked for from the end.
template <typename T>
void Erase(std::vector<T*>& v, T* p) {
    const auto it = std::find(v.rbegin(), v.rend(), p);
    // base() of a reverse iterator points one element further on, hence the next. With three
    // entries and p last, it.base() would be end(), while next(it).base() is index 2. An item that
    // is not listed is ignored.
    if (it != v.rend()) v.erase(std::next(it).base());
}

void Fill(TCanvas& c, const TRect& r, TColor col) {
    c.Brush().SetColor(col);
    c.FillRect(r);
}
}  // namespace

// ---- node ---------------------------------------------------------------------------
KWPatcherNode::KWPatcherNode(KWPatcherPanel* panel, int left, int top, const std::string& caption, int inlets,
                             int outlets, void* data)
    : Panel(panel),
      Caption(caption),
      InletCount(inlets),
      OutletCount(outlets),
      Data(data),
      Left(left),
      Top(top),
      Right(left),
      Bottom(top) {}

void KWPatcherNode::SetLeft(int v) {
    // Right has to move before Left is overwritten, as the distance is taken from the old Left.
    // With Left 10 and Right 60, SetLeft(15) gives Right 65 and keeps the width.
    Right += v - Left;
    Left = v;
}

void KWPatcherNode::SetTop(int v) {
    // Bottom goes first for the same reason as Right in SetLeft.
    Bottom += v - Top;
    Top = v;
}

kw::NodeHit KWPatcherNode::HitTest(int x, int y) const {
    return kw::NodeHitTest(Rect(), InletCount, OutletCount, x, y);
}

bool KWPatcherNode::IsInletConnected(int i) const {
    // The list holds lines in both directions, so ToNode is compared too: a line leaving this box
    // by an outlet of the same index must not count. Detached lines can still be listed until
    // Sweep runs, hence the test of Attached.
    for (const KWPatcherConnection* c : Connections)
        if (c->Attached && c->ToNode == this && c->InletIndex == i) return true;
    return false;
}

void KWPatcherNode::Measure(TCanvas& c) {
    TSize s = kw::NodeSize(c.TextExtent(Caption), InletCount, OutletCount);
    // Held where the box, its tabs and the view's range round it can be added up.
    Left = plat::ClampToPlacement(Left);
    Top = plat::ClampToPlacement(Top);
    // Computed after the position has been clamped, so a box that was held back keeps its full
    // size.
    Right = Left + s.cx;
    Bottom = Top + s.cy;
}

void KWPatcherNode::Paint(TCanvas& c, bool focused) {
    // The edges below are read from Right and Bottom, so any measuring must be done first.
    if (NeedsMeasure) Measure(c);
    TColor fill = FillColor(focused);
    TColor text = Selected && focused ? clCaptionText : clBtnText;
    int L = Left, T = Top, R = Right, B = Bottom;
    // The top and bottom 4 rows are bands for the tabs and the body lies between them: with T = 10
    // and B = 40 it runs from 14 to 36.
    int bodyTop = T + 4, bodyBottom = B - 4;
    bool inlets = InletCount > 0;

    // Raised two-line bevel round the body; with inlets the left edges run
    // on up into the inlet band.
    Fill(c, {L + 1, bodyTop + 1, R - 1, bodyBottom - 1}, fill);
    Fill(c, {L, bodyTop, R, bodyTop + 1}, clBtnFace);
    Fill(c, {L, inlets ? T : bodyTop, L + 1, bodyBottom}, clBtnFace);
    Fill(c, {R - 1, bodyTop, R, bodyBottom}, cl3DDkShadow);
    Fill(c, {L, bodyBottom - 1, R, bodyBottom}, cl3DDkShadow);
    Fill(c, {L + 1, bodyTop + 1, R - 1, bodyTop + 2}, clBtnHighlight);
    Fill(c, {L + 1, inlets ? T : bodyTop + 1, L + 2, bodyBottom - 1}, clBtnHighlight);
    Fill(c, {R - 2, bodyTop + 1, R - 1, bodyBottom - 1}, clBtnShadow);
    Fill(c, {L + 1, bodyBottom - 2, R - 1, bodyBottom - 1}, clBtnShadow);

    // Fill leaves its last colour in the brush, here the shadow, so the body colour is set again
    // for the text background.
    c.Brush().SetColor(fill);
    c.Font().SetColor(text);
    c.TextOut(L + 5, T + 7, Caption);

    for (int i = 0; i < InletCount; ++i) {
        // A notch cut into the top edge.
        TRect t = kw::InletTab(Rect(), i);
        // The notch is filled first, wiping out the bevel lines that cross it, and its own edges
        // are then drawn on the clean ground.
        Fill(c, {t.Left, t.Top, t.Right + 4, t.Bottom}, fill);
        Fill(c, {t.Left + 3, t.Top, t.Right - 1, t.Bottom - 1}, clBtnFace);
        Fill(c, {t.Left + 2, t.Top, t.Left + 3, t.Bottom}, clBtnHighlight);
        Fill(c, {t.Left + 3, t.Bottom - 1, t.Right - 1, t.Bottom}, clBtnHighlight);
        Fill(c, {t.Right - 1, t.Top, t.Right, t.Bottom - 1}, clBtnShadow);
        Fill(c, {t.Right, t.Top, t.Right + 1, t.Bottom - 1}, cl3DDkShadow);
    }
    for (int i = 0; i < OutletCount; ++i) {
        // A raised lip below the bottom edge.
        TRect t = kw::OutletTab(Rect(), i);
        // Starts two rows above the tab, as many as the bevel has lines along the bottom of the
        // body.
        Fill(c, {t.Left + 1, t.Top - 2, t.Right - 1, t.Bottom - 1}, fill);
        Fill(c, {t.Left + 1, t.Top - 2, t.Left + 2, t.Bottom - 1}, clBtnHighlight);
        Fill(c, {t.Right - 2, t.Top - 2, t.Right - 1, t.Bottom - 1}, clBtnShadow);
        Fill(c, {t.Left + 1, t.Bottom - 2, t.Right - 1, t.Bottom - 1}, clBtnShadow);
        Fill(c, {t.Left, t.Top, t.Left + 1, t.Bottom}, clBtnFace);
        Fill(c, {t.Left, t.Bottom - 1, t.Right, t.Bottom}, cl3DDkShadow);
        Fill(c, {t.Right - 1, t.Top, t.Right, t.Bottom}, cl3DDkShadow);
    }
}

void KWPatcherNode::PaintPortHighlight(TCanvas& c, bool inlet, int i, bool on, bool focused) {
    if (NeedsMeasure) Measure(c);
    TRect r = inlet ? kw::InletHighlight(Rect(), i) : kw::OutletHighlight(Rect(), i);
    if (!on) {
        // Switching off paints the plain inside again: button face in a notch, the body colour in
        // a lip. The body colour depends on selection and focus, which is why the caller passes
        // focused.
        Fill(c, r, inlet ? clBtnFace : FillColor(focused));
        return;
    }
    // The whole port goes dark first; the shadow at top and left and the highlight at bottom and
    // right then make it look pressed in.
    Fill(c, r, cl3DDkShadow);
    Fill(c, {r.Left, r.Top, r.Right, r.Top + 1}, clBtnShadow);
    Fill(c, {r.Left, r.Top, r.Left + 1, r.Bottom}, clBtnShadow);
    Fill(c, {r.Left + 1, r.Bottom - 1, r.Right, r.Bottom}, clBtnHighlight);
    Fill(c, {r.Right - 1, r.Top + 1, r.Right, r.Bottom}, clBtnHighlight);
}

// ---- connection -----------------------------------------------------------------------
KWPatcherConnection::KWPatcherConnection(KWPatcherNode* from, int outlet, KWPatcherNode* to, int inlet)
    : FromNode(from), ToNode(to), OutletIndex(outlet), InletIndex(inlet) {}

KWPatcherConnection::~KWPatcherConnection() {
    // A detached connection leaves its nodes alone. That covers one refused by OnCreateConnection,
    // which was never listed, and those that Sweep or the panel's destructor detached beforehand.
    if (!Attached) return;
    Erase(FromNode->Connections, this);
    Erase(ToNode->Connections, this);
}

void KWPatcherConnection::Attach() {
    // Attaching twice would list the connection twice in each node, while Erase takes out a single
    // entry.
    if (Attached) return;
    Attached = true;
    FromNode->Connections.push_back(this);
    ToNode->Connections.push_back(this);
    UpdateEnds();
}

// The end points are stored copies. Whoever moves a node must call this for its connections, or
// the lines are drawn and hit-tested at the old place.
void KWPatcherConnection::UpdateEnds() {
    StartPoint = FromNode->OutletPoint(OutletIndex);
    EndPoint = ToNode->InletPoint(InletIndex);
}

void KWPatcherConnection::Paint(TCanvas& c, bool focused) {
    c.Pen().SetColor(clWindowText);
    c.Pen().SetWidth(Selected && focused ? 2 : 1);
    c.MoveTo(StartPoint.x, StartPoint.y);
    c.LineTo(EndPoint.x, EndPoint.y);
    if (c.Pen().Width() == 1) c.SetPixel(EndPoint.x, EndPoint.y, clWindowText);  // through the end point
    // The canvas is shared by everything drawn afterwards, so the width goes back to 1 for the
    // next user.
    c.Pen().SetWidth(1);
}

// ---- panel ------------------------------------------------------------------------------
KWPatcherPanel::KWPatcherPanel(TComponent* owner) : KWScrollingCanvas(owner) {}

KWPatcherPanel::~KWPatcherPanel() {
    // Every node goes too: no connection need leave its nodes' lists.
    for (KWPatcherConnection* c : connections_) {
        if (!c) continue;
        // With Attached cleared the connection's destructor skips searching the node lists. The
        // nodes are deleted only after this loop.
        c->Attached = false;
        delete c;
    }
    for (KWPatcherNode* n : nodes_) delete n;
}

void KWPatcherPanel::EnsureBitmaps() {
    // The bitmaps grow with the client area and never shrink.
    int w = std::max(1, ClientWidth()), h = std::max(1, ClientHeight());
    // Width and height grow independently: a bitmap of 800 x 600 with a client area of 500 x 700
    // becomes 800 x 700. The minimum of 1 above gives a real bitmap even for a control without any
    // area.
    for (TBitmap* b : {&scene_, &work_, &window_}) {
        if (b->Empty() || b->Width() < w || b->Height() < h) {
            bool fresh = b->Empty();
            b->SetSize(std::max(w, b->Width()), std::max(h, b->Height()));
            if (fresh) {
                b->Canvas().Brush().SetColor(clWindow);
                b->Canvas().Pen().SetColor(clWindowText);
            }
        }
        // One font for every canvas, so a node has one size.
        b->Canvas().Font().Assign(Font());
    }
}

// A count rather than a flag, so that batches can nest.
KWPatcherPanel::Batch::Batch(KWPatcherPanel& panel) : panel_(panel) { ++panel_.batches_; }

KWPatcherPanel::Batch::~Batch() {
    // Only the outermost batch draws, and only if something asked for it. With two nested, the
    // inner one lowers the count from 2 to 1 and returns.
    if (--panel_.batches_ > 0 || !panel_.drawingHeld_) return;
    // The count is 0 by now, so the two calls below really draw instead of being held again.
    panel_.drawingHeld_ = false;
    panel_.RenderScene(false);
    panel_.ShowScene();
}

void KWPatcherPanel::ShowBitmap(TBitmap& b) {
    if (batches_ > 0) {
        drawingHeld_ = true;
        return;
    }
    EnsureBitmaps();
    // Copies into window_ and not to the screen; PaintContent does that later. Anything drawn
    // directly into window_, such as the band or a port highlight, is covered by this copy.
    window_.Canvas().Draw(0, 0, b);
    Invalidate();
}

void KWPatcherPanel::ShowScene() { ShowBitmap(scene_); }

// With withoutSelected, the selected boxes and each line touching one are left out. That picture
// is the still background of a drag, over which MouseMove draws the moving parts.
void KWPatcherPanel::RenderScene(bool withoutSelected) {
    if (batches_ > 0) {
        drawingHeld_ = true;
        return;
    }
    ++sceneRenders_;
    EnsureBitmaps();
    TCanvas& c = scene_.Canvas();
    c.Brush().SetColor(clWindow);
    // Clears the whole bitmap, which can be larger than the client area since it never shrinks.
    c.FillRect({0, 0, scene_.Width(), scene_.Height()});
    bool focused = Focus();
    // Later slots paint over earlier ones, which is the order TopNodeAt searches backwards. The
    // lines follow after all boxes and so lie on top of them.
    for (KWPatcherNode* n : nodes_)
        if (n && !(withoutSelected && n->Selected)) n->Paint(c, focused);
    // Only the lines that can show: one that passes far from the scene costs no drawing.
    const TRect seen{0, 0, scene_.Width(), scene_.Height()};
    // Empty slots left by a deletion are skipped. The test of the range uses the stored end
    // points, so they must be up to date before a render.
    for (KWPatcherConnection* k : connections_)
        if (k && !(withoutSelected && (k->FromNode->Selected || k->ToNode->Selected)) &&
            kw::ConnectionMayShow(k->StartPoint, k->EndPoint, seen)) {
            k->Paint(c, focused);
            ++linesDrawn_;
        }
}

void KWPatcherPanel::RepaintNode(KWPatcherNode* n) {
    if (batches_ > 0) {
        drawingHeld_ = true;
        return;
    }
    EnsureBitmaps();
    bool focused = Focus();
    // Drawn into both bitmaps, so that the next copy of scene_ does not bring the old look back.
    // This spares a full render when just the look of one box changes.
    n->Paint(window_.Canvas(), focused);
    n->Paint(scene_.Canvas(), focused);
    Invalidate();
}

void KWPatcherPanel::PaintContent() {
    // The first paint can come before anything was rendered, and window_ would then have no
    // picture to copy.
    if (scene_.Empty()) {
        RenderScene(false);
        ShowScene();
    }
    EnsureBitmaps();
    Canvas().Draw(0, 0, window_);
}

KWPatcherNode* KWPatcherPanel::AddNode(int x, int y, const std::string& caption, int inlets, int outlets,
                                       void* data) {
    // Has to come before Measure, as it gives the scene's canvas the font by which the caption is
    // measured.
    EnsureBitmaps();
    auto* n = new KWPatcherNode(this, x, y, caption, inlets, outlets, data);
    n->Measure(scene_.Canvas());
    nodes_.Append(n);
    // The node is already listed as the topmost when it becomes the sole selection.
    SelectOnly(n);
    // Inside a batch the node is only noted as needing a drawing; the render at the end of the
    // batch includes it.
    if (batches_ > 0) drawingHeld_ = true;
    else n->Paint(scene_.Canvas(), Focus());
    ShowScene();
    modified_ = true;
    return n;
}

// Does not ask OnCreateConnection; only a connection drawn with the mouse is put to that event, in
// MouseUp.
KWPatcherConnection* KWPatcherPanel::AddConnection(KWPatcherNode* from, int outlet, KWPatcherNode* to, int inlet) {
    auto* k = new KWPatcherConnection(from, outlet, to, inlet);
    // Also computes the end points, which RenderScene needs to decide whether the line can show.
    k->Attach();
    connections_.Append(k);
    RenderScene(false);
    ShowScene();
    modified_ = true;
    return k;
}

// A node that goes is forgotten everywhere the interaction holds it.
void KWPatcherPanel::Forget(KWPatcherNode* n) {
    // The highlighted port indices mean nothing without their node, so they go with it, and a drag
    // that was under way stops.
    if (hotNode_ == n) {
        hotNode_ = nullptr;
        highlightedInlet_ = highlightedOutlet_ = -1;
        dragging_ = false;
    }
    if (anchorNode_ == n) {
        // The line being pulled started at this node, so the connecting ends as well.
        anchorNode_ = nullptr;
        connecting_ = false;
    }
}

// Returns false only when a handler vetoed and the caller allows that. The event comes before any
// change, so the handler still sees the connection attached.
bool KWPatcherPanel::TellConnectionGoes(KWPatcherConnection* c, bool mayVeto) {
    bool abort = false;
    if (OnDeleteConnection) OnDeleteConnection(this, c, abort);
    if (abort && mayVeto) return false;
    // Tested again after the event, because the handler may have deleted this same connection.
    // Without the test it would be queued twice and later freed twice.
    if (c->Attached) {
        c->Attached = false;
        // Empties the slot without closing the gap, so loops over slot numbers further up the call
        // stack stay valid until CloseUp.
        connections_.Vacate(c);
        goneConnections_.push_back(c);
        for (KWPatcherNode* end : {c->FromNode, c->ToNode})
            if (!end->touched_) {
                // The mark puts each end node into the list once, however many of its connections
                // go.
                end->touched_ = true;
                touchedNodes_.push_back(end);
            }
    }
    return true;
}

void KWPatcherPanel::TellNodeGoes(KWPatcherNode* n) {
    // A connection cannot outlive its node: a veto here would loop for ever. The last
    // attached goes first; those that went before are still listed, detached.
    for (std::size_t i = n->Connections.size(); i-- > 0;)
        if (i < n->Connections.size() && n->Connections[i]->Attached) TellConnectionGoes(n->Connections[i], false);
    // The node's own event follows those of its connections, and Forget comes after it, so nothing
    // the handler started on this node is left behind.
    if (OnDeleteNode) OnDeleteNode(this, n);
    Forget(n);
    // Queued only if Vacate took it out; a node entered twice in goneNodes_ would be deleted
    // twice.
    if (nodes_.Vacate(n)) goneNodes_.push_back(n);
}

void KWPatcherPanel::Sweep() {
    if (goneConnections_.empty() && goneNodes_.empty()) return;
    const auto detached = [](const KWPatcherConnection* k) { return !k->Attached; };
    const auto going = [this](const KWPatcherNode* n) { return Going(n); };
    for (KWPatcherNode* n : touchedNodes_) {
        n->touched_ = false;
        // A node that stays drops its detached connections in one pass. One that goes is skipped,
        // as its list goes with it.
        if (!Going(n)) std::erase_if(n->Connections, detached);
    }
    // The selections are cleaned while the objects still exist, because both tests look at them.
    // Deleting first would leave the predicates reading freed memory.
    std::erase_if(selectedConnections_, detached);
    std::erase_if(selectedNodes_, going);
    connections_.CloseUp();
    nodes_.CloseUp();
    // Everything here is already detached, so the destructors do not search the node lists.
    for (KWPatcherConnection* k : goneConnections_) delete k;
    for (KWPatcherNode* n : goneNodes_) delete n;
    goneConnections_.clear();
    goneNodes_.clear();
    touchedNodes_.clear();
    modified_ = true;
}

void KWPatcherPanel::DeleteConnection(KWPatcherConnection* c) {
    Deletion deletion(*this);
    // The result is not needed: after a veto the connection simply stays attached and nothing is
    // queued.
    TellConnectionGoes(c, true);
}

void KWPatcherPanel::DeleteNode(KWPatcherNode* n) {
    Deletion deletion(*this);
    TellNodeGoes(n);
}

void KWPatcherPanel::Clear() {
    // The selection is emptied first, flags and lists together, so that handlers called during the
    // deletion find nothing selected.
    for (KWPatcherNode* n : selectedNodes_) n->Selected = false;
    for (KWPatcherConnection* k : selectedConnections_) k->Selected = false;
    selectedNodes_.clear();
    selectedConnections_.clear();
    {
        Deletion deletion(*this);
        // Runs from the topmost box down. Bound and slot are checked again at each turn because a
        // handler may delete other nodes meanwhile.
        for (std::size_t n = nodes_.SlotCount(); n-- > 0;)
            if (n < nodes_.SlotCount() && nodes_[n]) TellNodeGoes(nodes_[n]);
        // Connections whose nodes are not listed cannot exist, but leave none behind.
        for (std::size_t i = connections_.SlotCount(); i-- > 0;)
            if (i < connections_.SlotCount() && connections_[i]) TellConnectionGoes(connections_[i], false);
    }
    // The block above has ended the Deletion; the interaction state and the scroll sum now start
    // afresh before the empty scene is drawn.
    hotNode_ = anchorNode_ = nullptr;
    dragging_ = connecting_ = false;
    highlightedInlet_ = highlightedOutlet_ = -1;
    scrollOffset_ = {0, 0};
    RenderScene(false);
    ShowScene();
}

void KWPatcherPanel::DeleteSelection() {
    {
        Deletion deletion(*this);
        // The events may change the selection: work on copies.
        const std::vector<KWPatcherConnection*> links = selectedConnections_;
        // Selected lines go first and each may be vetoed. The veto does not hold if one of its
        // boxes is selected as well: TellNodeGoes below asks again for that line and ignores the
        // answer.
        for (KWPatcherConnection* k : links)
            if (k->Attached) TellConnectionGoes(k, true);
        const std::vector<KWPatcherNode*> boxes = selectedNodes_;
        // Skips a box that a handler has already sent on its way, which would otherwise be
        // reported a second time.
        for (KWPatcherNode* n : boxes)
            if (n->Panel == this && !Going(n)) TellNodeGoes(n);
    }
    RenderScene(false);
    ShowScene();
}

void KWPatcherPanel::ClearSelection() {
    std::vector<KWPatcherNode*> boxes;
    // Swapped out first, so the member list is already empty while the boxes are repainted one by
    // one.
    boxes.swap(selectedNodes_);
    for (KWPatcherNode* n : boxes) {
        n->Selected = false;
        RepaintNode(n);
    }
    // Lines are not repainted here, unlike the boxes. A caller that may have deselected some has
    // to render the scene.
    for (KWPatcherConnection* k : selectedConnections_) k->Selected = false;
    selectedConnections_.clear();
}

void KWPatcherPanel::SelectNode(KWPatcherNode* n) {
    // Flag and list change together, and the early return keeps a box from being listed twice.
    // Null is accepted, so loops may pass empty slots straight in.
    if (!n || n->Selected) return;
    n->Selected = true;
    RepaintNode(n);
    selectedNodes_.push_back(n);
}

void KWPatcherPanel::DeselectNode(KWPatcherNode* n) {
    if (!n || !n->Selected) return;
    // Cleared before the repaint, since the fill colour is taken from the flag.
    n->Selected = false;
    RepaintNode(n);
    Erase(selectedNodes_, n);
}

void KWPatcherPanel::SelectOnly(KWPatcherNode* n) {
    ClearSelection();
    SelectNode(n);
}

void KWPatcherPanel::SelectConnection(KWPatcherConnection* c) {
    if (!c || c->Selected) return;
    // Marks the line without drawing it; MouseDown renders the scene afterwards.
    c->Selected = true;
    selectedConnections_.push_back(c);
}

void KWPatcherPanel::DeselectConnection(KWPatcherConnection* c) {
    if (!c || !c->Selected) return;
    c->Selected = false;
    Erase(selectedConnections_, c);
}

void KWPatcherPanel::SelectOnlyConnection(KWPatcherConnection* c) {
    ClearSelection();
    SelectConnection(c);
}

void KWPatcherPanel::SelectAll() {
    // Drawn once: the whole scene shows every box as selected anyway, where painting each
    // box on its own first took twice the time of the scene.
    Batch batch(*this);
    ClearSelection();
    for (KWPatcherNode* n : nodes_) SelectNode(n);
    // Within the batch these two calls only note that a drawing is due; the batch's destructor
    // does it on leaving the method.
    RenderScene(false);
    ShowScene();
}

KWPatcherNode* KWPatcherPanel::TopNodeAt(int x, int y, kw::NodeHit& part) const {
    // Backwards from the last slot, so of overlapping boxes the one painted on top is found. Tabs
    // count as hits too, and part tells which piece was met.
    for (std::size_t i = nodes_.SlotCount(); i-- > 0;) {
        if (!nodes_[i]) continue;
        part = nodes_[i]->HitTest(x, y);
        if (part.part != kw::NodePart::None) return nodes_[i];
    }
    // On a miss the last box tested has left its result in part, so it is reset for the caller.
    part = {};
    return nullptr;
}

int KWPatcherPanel::NodeAt(int x, int y) const {
    // Searches upwards and tests the plain rectangle, so for overlapping boxes it gives the lowest
    // one, where TopNodeAt gives the topmost. The result is a slot number, or -1.
    for (std::size_t i = 0; i < nodes_.SlotCount(); ++i)
        if (nodes_[i] && nodes_[i]->Rect().Contains(x, y)) return static_cast<int>(i);
    return -1;
}

void KWPatcherPanel::RecomputeRange() {
    if (nodes_.Empty()) {
        SetRange(0, 0, 0, 0);
    } else {
        std::vector<TRect> rects;
        rects.reserve(nodes_.Count());
        for (KWPatcherNode* n : nodes_)
            if (n) rects.push_back(n->Rect());
        TRect r = kw::ContentRange(rects);
        SetRange(r.Left, r.Top, r.Right, r.Bottom);
    }
    // Renders as well, so callers such as MouseUp and ScrollEnded need no drawing of their own
    // after it.
    RenderScene(false);
    ShowScene();
}

void KWPatcherPanel::ScrollBy(int dx, int dy) {
    if (!nodes_.Empty()) {
        for (KWPatcherNode* n : nodes_) {
            if (!n) continue;
            // Scrolling moves the boxes themselves, so their coordinates are those of the view.
            // With dx = -15 a box at 40 goes to 25, and scrollOffset_ adds up the -15.
            n->SetLeft(n->Left + dx);
            n->SetTop(n->Top + dy);
        }
        // Done after every box has moved, as each line takes its ends from two of them.
        for (KWPatcherConnection* k : connections_)
            if (k) k->UpdateEnds();
        scrollOffset_.x += dx;
        scrollOffset_.y += dy;
        // The range is merely shifted along here; ScrollEnded computes it from the boxes again.
        TRect r = ContentRect().Offset(dx, dy);
        SetRange(r.Left, r.Top, r.Right, r.Bottom);
    }
    RenderScene(false);
    ShowScene();
}

void KWPatcherPanel::ScrollEnded() { RecomputeRange(); }

void KWPatcherPanel::DoEnter() {
    // Selected boxes and lines look different with and without the focus, so the scene is rendered
    // anew; DoExit does the same.
    RenderScene(false);
    ShowScene();
    KWScrollingCanvas::DoEnter();
}

void KWPatcherPanel::DoExit() {
    RenderScene(false);
    ShowScene();
    KWScrollingCanvas::DoExit();
}

// ---- mouse and keys -----------------------------------------------------------------------
void KWPatcherPanel::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    lastX_ = x;
    lastY_ = y;
    moved_ = false;
    rubberBanding_ = false;
    // Read before SetFocus changes it: an empty spot pressed without the focus must not clear the
    // selection further down.
    bool hadFocus = Focused();
    if (!hadFocus) SetFocus();

    if (button == mbLeft) {
        kw::NodeHit part;
        KWPatcherNode* hit = TopNodeAt(x, y, part);
        if (hit) {
            // Taking the box out and appending it puts it into the last slot, which is painted
            // last and searched first.
            nodes_.Remove(hit);
            nodes_.Append(hit);  // to the top
            if (shift.Contains(ssShift)) {
                // Shift toggles the box, but the only selected one stays selected.
                if (hit->Selected && GetSelectedNodeCount() > 1) DeselectNode(hit);
                else SelectNode(hit);
            } else if (part.part == kw::NodePart::Body) {
                // A box that is already selected keeps the group together, so all of it can be
                // dragged. If no move follows, MouseUp reduces the selection to this box.
                if (!hit->Selected) SelectOnly(hit);
                hotNode_ = hit;
                RenderScene(true);  // the window still shows the old picture
                dragging_ = true;
            } else {
                bool hadLinks = GetSelectedConnectionCount() > 0;
                ClearSelection();
                // ClearSelection has repainted the boxes itself; a full render is needed only when
                // selected lines have to become thin again.
                if (hadLinks) {
                    RenderScene(false);
                    ShowScene();
                }
                anchorNode_ = hit;
                anchorPort_ = part.index;
                connectingFromOutlet_ = part.part == kw::NodePart::Outlet;
                // Fixed for the whole pull: MouseMove draws the loose line from here to the
                // pointer.
                anchorPoint_ = connectingFromOutlet_ ? hit->OutletPoint(part.index) : hit->InletPoint(part.index);
                connecting_ = true;
            }
        } else {
            // Lines are tried only where no box was hit, and the first one in the list that is
            // near enough wins.
            KWPatcherConnection* link = nullptr;
            for (KWPatcherConnection* k : connections_)
                if (k && k->HitTest(x, y)) {
                    link = k;
                    break;
                }
            if (link) {
                if (!shift.Contains(ssShift)) SelectOnlyConnection(link);
                else if (link->Selected) DeselectConnection(link);
                else SelectConnection(link);
                RenderScene(false);
                ShowScene();
            } else {
                rubberBanding_ = true;
                // A press that only brings the focus keeps the selection.
                if (hadFocus) {
                    ClearSelection();
                    RenderScene(false);
                    ShowScene();
                }
                bandX0_ = bandX1_ = x;
                bandY0_ = bandY1_ = y;
            }
        }
    }
    KWScrollingCanvas::MouseDown(button, shift, x, y);
}

void KWPatcherPanel::DrawBand() {
    TCanvas& c = window_.Canvas();
    // Drawing the same rectangle twice in XOR restores what was below. So each band drawn must be
    // drawn again with unchanged corners before they move.
    c.Pen().SetMode(pmXor);
    c.Pen().SetColor(RGB(128, 128, 128));
    c.Brush().SetStyle(bsClear);
    c.Rectangle(std::min(bandX0_, bandX1_), std::min(bandY0_, bandY1_), std::max(bandX0_, bandX1_),
                std::max(bandY0_, bandY1_));
    // The window's canvas is used by other drawing too, so mode, colour and brush are put back.
    c.Pen().SetMode(pmCopy);
    c.Pen().SetColor(clWindowText);
    c.Brush().SetStyle(bsSolid);
    Invalidate();
}

void KWPatcherPanel::RemoveHighlight(TCanvas& c) {
    // Works on hotNode_ and the stored indices, so it must run before MouseMove replaces them, and
    // on the canvas the highlight was painted into.
    if (hotNode_ && (highlightedInlet_ >= 0 || highlightedOutlet_ >= 0)) {
        bool inlet = highlightedInlet_ >= 0;
        hotNode_->PaintPortHighlight(c, inlet, inlet ? highlightedInlet_ : highlightedOutlet_, false, Focus());
    }
    highlightedInlet_ = highlightedOutlet_ = -1;
}

void KWPatcherPanel::MouseMove(TShiftState shift, int x, int y) {
    EnsureBitmaps();
    moved_ = true;
    if (dragging_) {
        // Each move starts from the clean scene without the dragged boxes, so no trail of earlier
        // positions remains.
        work_.Canvas().Draw(0, 0, scene_);
        // Measured from the last move, not from the press, because the boxes have already taken
        // that part: from 100 to 104 a box at 30 goes to 34.
        int dx = x - lastX_, dy = y - lastY_;
        for (KWPatcherNode* n : selectedNodes_) {
            n->SetLeft(n->Left + dx);
            n->SetTop(n->Top + dy);
            n->Paint(work_.Canvas(), true);
        }
        // A second loop, after all boxes have moved: a line between two selected boxes needs the
        // new place of both.
        for (KWPatcherNode* n : selectedNodes_)
            for (KWPatcherConnection* k : n->Connections) {
                k->UpdateEnds();
                k->Paint(work_.Canvas(), Focus());
            }
        ShowBitmap(work_);
        lastX_ = x;
        lastY_ = y;
        if (!selectedNodes_.empty()) modified_ = true;
        return;
    }
    lastX_ = x;
    lastY_ = y;

    if (rubberBanding_) {
        DrawBand();  // XOR: takes the old band away
        bandX1_ = x;
        bandY1_ = y;
        // Each move judges all boxes afresh, so one that the shrinking band no longer selects is
        // deselected again.
        for (KWPatcherNode* n : nodes_) {
            if (!n) continue;
            if (kw::BandSelects(n->Rect(), bandX0_, bandY0_, bandX1_, bandY1_)) SelectNode(n);
            else DeselectNode(n);
        }
        DrawBand();
    } else {
        // Track the port under the pointer.
        TCanvas& c = connecting_ ? scene_.Canvas() : window_.Canvas();
        // While a line is pulled, window_ is overwritten from work_, itself a copy of scene_. A
        // highlight must then go into scene_ to be seen; otherwise window_ is enough.
        kw::NodeHit part;
        KWPatcherNode* found = TopNodeAt(x, y, part);
        bool valid = false;
        if (found) {
            // Without a pull any port lights up. During one, only a port of the opposite kind on
            // another box does, so a box cannot be joined to itself with the mouse.
            if (!connecting_) valid = part.part == kw::NodePart::Inlet || part.part == kw::NodePart::Outlet;
            else if (connectingFromOutlet_) valid = part.part == kw::NodePart::Inlet && found != anchorNode_;
            else valid = part.part == kw::NodePart::Outlet && found != anchorNode_;
        }
        if (valid) {
            bool inlet = part.part == kw::NodePart::Inlet;
            bool same = found == hotNode_ &&
                        (inlet ? highlightedInlet_ == part.index : highlightedOutlet_ == part.index);
            if (!same) {
                // The old port is restored first, while hotNode_ and the indices still name it;
                // hotNode_ is replaced only below.
                RemoveHighlight(c);
                found->PaintPortHighlight(c, inlet, part.index, true, Focus());
                highlightedInlet_ = inlet ? part.index : -1;
                highlightedOutlet_ = inlet ? -1 : part.index;
            }
        } else {
            RemoveHighlight(c);
        }
        hotNode_ = found;
        if (!connecting_) Invalidate();
    }

    if (connecting_) {
        work_.Canvas().Draw(0, 0, scene_);
        TCanvas& w = work_.Canvas();
        w.Pen().SetColor(clWindowText);
        w.MoveTo(anchorPoint_.x, anchorPoint_.y);
        w.LineTo(x, y);
        ShowBitmap(work_);
    }
    KWScrollingCanvas::MouseMove(shift, x, y);
}

void KWPatcherPanel::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (dragging_) {
        // A plain click on one box of a selected group ends here: nothing moved, so that box alone
        // stays selected.
        if (!moved_ && !shift.Contains(ssShift) && hotNode_) SelectOnly(hotNode_);
        // Brings the selected boxes back into the scene, from which they were left out for the
        // drag. RecomputeRange at the end puts the result on the screen.
        RenderScene(false);
        dragging_ = false;
        if (moved_) {
            // A copy, because a handler may change the selection while the moves are reported.
            std::vector<KWPatcherNode*> moved = selectedNodes_;
            for (KWPatcherNode* n : moved)
                if (OnMoveNode) OnMoveNode(this, n);
        }
    }
    if (connecting_) {
        KWPatcherConnection* k = nullptr;
        if (hotNode_ && anchorNode_) {
            if (connectingFromOutlet_ && highlightedInlet_ >= 0)
                k = new KWPatcherConnection(anchorNode_, anchorPort_, hotNode_, highlightedInlet_);
            else if (!connectingFromOutlet_ && highlightedOutlet_ >= 0)
                k = new KWPatcherConnection(hotNode_, highlightedOutlet_, anchorNode_, anchorPort_);
        }
        if (k) {
            // The handler is asked before Attach, so a refused connection can be deleted without
            // either node ever having listed it.
            bool abort = false;
            if (OnCreateConnection) OnCreateConnection(this, k, abort);
            if (abort) {
                delete k;
            } else {
                k->Attach();
                connections_.Append(k);
                modified_ = true;
                RenderScene(false);
            }
        }
        // Shown even when no connection came about, as this takes the loose line off the window.
        ShowScene();
        connecting_ = false;
        // The highlight went into the scene; the next render takes it away.
        highlightedInlet_ = highlightedOutlet_ = -1;
    }
    if (rubberBanding_) {
        // The second XOR drawing removes the band that the last move left.
        DrawBand();
        rubberBanding_ = false;
    }
    KWScrollingCanvas::MouseUp(button, shift, x, y);
    // Runs on each release, whatever the button, and so also covers boxes that were moved, which
    // may have changed the range.
    RecomputeRange();
}

void KWPatcherPanel::KeyDown(std::uint16_t& key, TShiftState shift) {
    if (key == VK_DELETE) DeleteSelection();
    else if (key == plat::VkKeyScan('A') && shift.Contains(ssCtrl)) SelectAll();
    // The key is passed on unchanged, so the base class also sees Delete and Ctrl+A after they
    // were handled.
    KWScrollingCanvas::KeyDown(key, shift);
}
