#pragma once
// The patch editor: boxes with inlet tabs on top and outlet tabs below, and
// lines from an outlet to an inlet. The user selects, drags, connects and
// deletes; every change that matters to the document is reported through
// events whose handlers may veto creations and deletions.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "controls/KWScrollingCanvas.h"
#include "controls/PatcherGeometry.h"
#include "platform/containers/SlotList.h"
#include "platform/forms/Graphics.h"

class KWPatcherPanel;
class KWPatcherConnection;

class KWPatcherNode {
public:
    KWPatcherNode(KWPatcherPanel* panel, int left, int top, const std::string& caption, int inletCount,
                  int outletCount, void* data);
    KWPatcherNode(const KWPatcherNode&) = delete;
    KWPatcherNode& operator=(const KWPatcherNode&) = delete;

    std::vector<KWPatcherConnection*> Connections;  // attached here, not owned
    bool NeedsMeasure = true;
    KWPatcherPanel* Panel;
    std::string Caption;
    int InletCount, OutletCount;
    void* Data;
    bool Selected = false;
    int Left, Top, Right, Bottom;

    int GetLeft() const { return Left; }
    int GetTop() const { return Top; }
    void SetLeft(int v);  // the size stays
    void SetTop(int v);
    TRect Rect() const { return {Left, Top, Right, Bottom}; }
    kw::NodeHit HitTest(int x, int y) const;
    bool IsInletConnected(int i) const;
    TPoint InletPoint(int i) const { return kw::InletPoint(Rect(), i); }
    TPoint OutletPoint(int i) const { return kw::OutletPoint(Rect(), i); }

    // Size from the caption in the canvas's font.
    void Measure(TCanvas& c);
    void Paint(TCanvas& c, bool focused);
    // Shows (or takes away) the highlight of a port.
    void PaintPortHighlight(TCanvas& c, bool inlet, int index, bool on, bool focused);

private:
    friend class KWPatcherPanel;
    TColor FillColor(bool focused) const { return Selected && focused ? clActiveCaption : clBtnFace; }
    std::size_t listedAt_ = 0;  // where the panel lists it
    bool touched_ = false;      // lists a connection that went, until the panel sweeps
};

class KWPatcherConnection {
public:
    KWPatcherConnection(KWPatcherNode* from, int outletIndex, KWPatcherNode* to, int inletIndex);
    ~KWPatcherConnection();  // leaves both nodes' lists when attached
    KWPatcherConnection(const KWPatcherConnection&) = delete;
    KWPatcherConnection& operator=(const KWPatcherConnection&) = delete;

    bool Selected = false;
    KWPatcherNode* FromNode;
    KWPatcherNode* ToNode;
    int OutletIndex, InletIndex;
    TPoint StartPoint, EndPoint;
    bool Attached = false;

    void Attach();
    void UpdateEnds();
    bool HitTest(int x, int y) const { return kw::ConnectionHitTest(StartPoint, EndPoint, x, y); }
    void Paint(TCanvas& c, bool focused);

private:
    friend class KWPatcherPanel;
    std::size_t listedAt_ = 0;  // where the panel lists it
};

using TPatcherNodeEvent = std::function<void(TObject* Sender, KWPatcherNode* Node)>;
using TPatcherConnectionEvent = std::function<void(TObject* Sender, KWPatcherConnection* Connection, bool& Abort)>;

class KWPatcherPanel : public KWScrollingCanvas {
public:
    explicit KWPatcherPanel(TComponent* owner);
    ~KWPatcherPanel() override;  // frees everything without events

    // While a deletion tells of what goes (below), the slot of a node or connection told of is
    // empty (none) in these lists; they close up when the last event has been told.
    KWPatcherNode* Nodes(int i) const { return nodes_.Slots().at(static_cast<std::size_t>(i)); }
    int NodeCount() const { return static_cast<int>(nodes_.SlotCount()); }
    KWPatcherConnection* Connections(int i) const { return connections_.Slots().at(static_cast<std::size_t>(i)); }
    int ConnectionCount() const { return static_cast<int>(connections_.SlotCount()); }
    bool Modified() const { return modified_; }
    void SetModified(bool v) { modified_ = v; }

    // Fire nothing.
    KWPatcherNode* AddNode(int x, int y, const std::string& caption, int inletCount, int outletCount, void* data);
    KWPatcherConnection* AddConnection(KWPatcherNode* from, int outlet, KWPatcherNode* to, int inlet);

    // While a batch is open nothing is drawn; the scene is drawn once when the last batch
    // closes. Filling the view with a whole patch this way takes time in proportion to it,
    // where drawing the scene after every box and line took its square.
    class Batch {
    public:
        explicit Batch(KWPatcherPanel& panel);
        ~Batch();
        Batch(const Batch&) = delete;
        Batch& operator=(const Batch&) = delete;

    private:
        KWPatcherPanel& panel_;
    };

    // The deletions fire their events one item after another. What is told of leaves its
    // slot in the panel's lists empty at once, and stays in the selection and (a connection,
    // detached) in its nodes' lists until the last event: then the lists are swept once, and
    // what went is freed. Taken out one by one, each item was looked for in lists as long as
    // the patch, and deleting a large patch or a large selection took the square of its size.
    // A connection told of is no longer attached, so its nodes no longer count it.
    //
    // Fires what DeleteNode fires for every node, the last node first.
    void Clear();
    // Each selected connection (a veto keeps it), then each selected node, in selection order.
    void DeleteSelection();
    // The node's connections go first (OnDeleteConnection for each; a veto
    // cannot keep a connection whose node goes), then OnDeleteNode.
    void DeleteNode(KWPatcherNode* node);
    // OnDeleteConnection; a veto (Abort) keeps the connection.
    void DeleteConnection(KWPatcherConnection* c);

    void SelectAll();
    void ClearSelection();
    void SelectNode(KWPatcherNode* node);
    void DeselectNode(KWPatcherNode* node);
    void SelectOnly(KWPatcherNode* node);
    void SelectConnection(KWPatcherConnection* c);
    void DeselectConnection(KWPatcherConnection* c);
    void SelectOnlyConnection(KWPatcherConnection* c);
    KWPatcherNode* GetSelectedNode(int i) const { return selectedNodes_.at(static_cast<std::size_t>(i)); }
    int GetSelectedNodeCount() const { return static_cast<int>(selectedNodes_.size()); }
    KWPatcherConnection* GetSelectedConnection(int i) const {
        return selectedConnections_.at(static_cast<std::size_t>(i));
    }
    int GetSelectedConnectionCount() const { return static_cast<int>(selectedConnections_.size()); }
    // The bottom-most node whose rectangle holds the point; -1 when none.
    int NodeAt(int x, int y) const;
    // How far scrolling has moved the boxes since the last Clear: a box whose
    // place in the patch is (x, y) shows at (x, y) + ScrollOffset().
    TPoint ScrollOffset() const { return scrollOffset_; }

    void RenderScene(bool withoutSelected);
    // Shows the scene on the window.
    void ShowScene();
    // The scroll range from the nodes, then render and show.
    void RecomputeRange();

    // Interaction state, for the main window's handlers and for tests.
    KWPatcherNode* HotNode() const { return hotNode_; }
    KWPatcherNode* AnchorNode() const { return anchorNode_; }
    bool Dragging() const { return dragging_; }
    bool Connecting() const { return connecting_; }
    bool RubberBanding() const { return rubberBanding_; }
    int HighlightedInlet() const { return highlightedInlet_; }
    int HighlightedOutlet() const { return highlightedOutlet_; }
    TRect Band() const { return {bandX0_, bandY0_, bandX1_, bandY1_}; }
    TBitmap& SceneBitmap() { return scene_; }
    TBitmap& WorkBitmap() { return work_; }
    // What the window shows.
    TBitmap& WindowBitmap() { return window_; }

    TPatcherNodeEvent OnDeleteNode, OnMoveNode;
    TPatcherConnectionEvent OnCreateConnection, OnDeleteConnection;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;
    void PaintContent() override;
    void ScrollBy(int dx, int dy) override;
    void ScrollEnded() override;

private:
    // The top-most node that (x, y) hits, with the part hit; nullptr when none.
    KWPatcherNode* TopNodeAt(int x, int y, kw::NodeHit& part) const;
    void EnsureBitmaps();
    void ShowBitmap(TBitmap& b);
    void RepaintNode(KWPatcherNode* n);  // on the window and the scene
    void RemoveHighlight(TCanvas& c);
    void DrawBand();
    // While one is open, deletions only tell and mark; the last to close sweeps.
    class Deletion {
    public:
        explicit Deletion(KWPatcherPanel& panel) : panel_(panel) { ++panel_.deletions_; }
        ~Deletion() {
            if (--panel_.deletions_ == 0) panel_.Sweep();
        }
        Deletion(const Deletion&) = delete;
        Deletion& operator=(const Deletion&) = delete;

    private:
        KWPatcherPanel& panel_;
    };
    // Tells of a connection that goes and detaches it; false when a veto (allowed) keeps it.
    bool TellConnectionGoes(KWPatcherConnection* c, bool mayVeto);
    // Tells of the node's connections, from the last attached, and of the node.
    void TellNodeGoes(KWPatcherNode* n);
    // Takes what went out of every list and frees it.
    void Sweep();
    bool Going(const KWPatcherNode* n) const { return !nodes_.Holds(n); }
    void Forget(KWPatcherNode* n);
    bool Focus() const { return Focused(); }

    plat::SlotList<KWPatcherNode, &KWPatcherNode::listedAt_> nodes_;
    plat::SlotList<KWPatcherConnection, &KWPatcherConnection::listedAt_> connections_;
    KWPatcherNode* hotNode_ = nullptr;
    bool dragging_ = false;
    int lastX_ = 0, lastY_ = 0;
    int highlightedInlet_ = -1, highlightedOutlet_ = -1;
    TBitmap scene_, work_, window_;
    std::vector<KWPatcherNode*> selectedNodes_;
    std::vector<KWPatcherConnection*> selectedConnections_;
    bool connecting_ = false;
    bool moved_ = false;
    bool rubberBanding_ = false;
    int bandX0_ = 0, bandY0_ = 0, bandX1_ = 0, bandY1_ = 0;
    TPoint anchorPoint_;
    int anchorPort_ = -1;
    bool connectingFromOutlet_ = false;
    KWPatcherNode* anchorNode_ = nullptr;
    bool modified_ = false;
    TPoint scrollOffset_{0, 0};
    // How often the whole scene was drawn so far, the measure of a rebuild's
    // work, and how many lines those drawings drew: tests read them through
    // the probe.
    friend struct KWPatcherPanelProbe;
    long sceneRenders_ = 0;
    long linesDrawn_ = 0;
    int batches_ = 0;           // open batches
    bool drawingHeld_ = false;  // something was to be drawn during them
    int deletions_ = 0;         // open deletions
    // What went since the last sweep, and the nodes whose lists hold a connection that went.
    std::vector<KWPatcherConnection*> goneConnections_;
    std::vector<KWPatcherNode*> goneNodes_, touchedNodes_;
};
