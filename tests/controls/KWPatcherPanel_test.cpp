#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <string>
#include <vector>

#include "controls/KWPatcherPanel.h"
#include "platform/forms/UiFont.h"
#include "platform/seams/layout.h"
#include "tests/controls/PatcherPanelProbe.h"
#include "tests/platform/forms/TestWindows.h"

using testwin::Pixel;
using testwin::Px;

namespace {
struct PatcherTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm(500, 400);
    KWPatcherPanel* panel = nullptr;
    std::vector<std::string> log;

    void SetUp() override {
        panel = new KWPatcherPanel(form);
        panel->SetParent(form);
        panel->SetBounds(0, 0, 304, 204);
        panel->SetBorderStyle(bsSingle);
        panel->HorzScrollBar().SetTracking(true);
        panel->VertScrollBar().SetTracking(true);
        panel->Clear();
        panel->SetFocus();
        panel->OnDeleteNode = [this](TObject*, KWPatcherNode* n) { log.push_back("node " + n->Caption); };
        panel->OnDeleteConnection = [this](TObject*, KWPatcherConnection* c, bool&) {
            log.push_back("link " + c->FromNode->Caption + ">" + c->ToNode->Caption);
        };
        panel->OnMoveNode = [this](TObject*, KWPatcherNode* n) { log.push_back("moved " + n->Caption); };
        panel->OnCreateConnection = [this](TObject*, KWPatcherConnection* c, bool&) {
            log.push_back("create " + c->FromNode->Caption + ":" + std::to_string(c->OutletIndex) + ">" +
                          c->ToNode->Caption + ":" + std::to_string(c->InletIndex));
        };
    }
    void TearDown() override { delete form; }

    void Press(int x, int y, TShiftState s = 0) { panel->SimulateMouse(QEvent::MouseButtonPress, mbLeft, s, x, y); }
    void MoveTo(int x, int y, TShiftState s = ssLeft) { panel->SimulateMouse(QEvent::MouseMove, mbLeft, s, x, y); }
    void Release(int x, int y, TShiftState s = 0) {
        panel->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, s, x, y);
    }
    void Click(int x, int y, TShiftState s = 0) {
        Press(x, y, s);
        Release(x, y, s);
    }
    std::vector<std::string> Selected() {
        std::vector<std::string> out;
        for (int i = 0; i < panel->GetSelectedNodeCount(); ++i) out.push_back(panel->GetSelectedNode(i)->Caption);
        return out;
    }
    static TSize Text(const std::string& s) {
        QFontMetrics fm(plat::UiFont(11));
        return {fm.horizontalAdvance(QString::fromStdString(s)), fm.height()};
    }
};
}  // namespace

TEST_F(PatcherTest, NodeSizeFollowsTheCaptionAndThePorts) {
    KWPatcherNode* wide = panel->AddNode(20, 30, "BubbleBlower_1", 1, 1, nullptr);
    KWPatcherNode* ported = panel->AddNode(20, 100, "M", 3, 1, nullptr);
    KWPatcherNode* bare = panel->AddNode(150, 100, "Buss", 0, 0, nullptr);
    TSize t = Text("BubbleBlower_1");
    EXPECT_EQ(wide->Right - wide->Left, t.cx + 14);
    EXPECT_EQ(wide->Bottom - wide->Top, t.cy + 14);
    EXPECT_EQ(ported->Right - ported->Left, 64);
    EXPECT_EQ(bare->Right - bare->Left, Text("Buss").cx + 14);
    EXPECT_TRUE(panel->Modified());
}

TEST_F(PatcherTest, TheSceneShowsBoxesTabsAndLines) {
    KWPatcherNode* a = panel->AddNode(20, 20, "Gen", 0, 1, nullptr);
    KWPatcherNode* b = panel->AddNode(120, 120, "Out", 2, 0, nullptr);
    panel->AddConnection(a, 0, b, 1);
    panel->ClearSelection();
    panel->RenderScene(false);
    panel->ShowScene();
    QImage img = testwin::ClientPicture(*panel);
    int midY = (b->Top + b->Bottom) / 2;
    EXPECT_EQ(Pixel(img, b->Right - 1, midY), Px(cl3DDkShadow)) << "raised bevel, dark outer right edge";
    EXPECT_EQ(Pixel(img, b->Right, midY), Px(clWindow));
    EXPECT_EQ(Pixel(img, b->Left, midY), Px(clBtnFace));
    EXPECT_EQ(Pixel(img, b->Left + 3, midY), Px(clBtnFace)) << "the unselected fill";
    TRect hole = kw::InletTab(b->Rect(), 1);
    EXPECT_EQ(Pixel(img, hole.Left + 6, hole.Top + 1), Px(clBtnFace)) << "inlet notch";
    TRect lip = kw::OutletTab(a->Rect(), 0);
    EXPECT_EQ(Pixel(img, lip.Right - 1, lip.Bottom - 1), Px(cl3DDkShadow)) << "outlet lip";
    // The line from outlet point to inlet point.
    TPoint s = a->OutletPoint(0), e = b->InletPoint(1);
    EXPECT_EQ(panel->Connections(0)->StartPoint, s);
    EXPECT_EQ(panel->Connections(0)->EndPoint, e);
    EXPECT_EQ(Pixel(img, e.x, e.y), Px(clWindowText)) << "drawn through its end";
    EXPECT_EQ(Pixel(img, s.x, s.y), Px(clWindowText));
    // Selected with the focus: the caption colours.
    panel->SelectNode(b);
    img = testwin::ClientPicture(*panel);
    EXPECT_EQ(Pixel(img, b->Left + 3, midY), Px(clActiveCaption));
    // Select All shows every box selected, with the lines over them, as the scene has it.
    panel->SelectAll();
    img = testwin::ClientPicture(*panel);
    EXPECT_EQ(Pixel(img, a->Left + 3, (a->Top + a->Bottom) / 2), Px(clActiveCaption));
    EXPECT_EQ(Pixel(img, b->Left + 3, midY), Px(clActiveCaption));
    EXPECT_EQ(Pixel(img, e.x, e.y), Px(clWindowText));
    const QImage scene = panel->SceneBitmap().Image().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < img.height(); y += 2)
        for (int x = 0; x < img.width(); x += 2) ASSERT_EQ(Pixel(img, x, y), Pixel(scene, x, y)) << x << ", " << y;
}

// A scene draws only the lines that can show in it: one that passes far beside the view costs
// no drawing, one that crosses it from far away shows where it crosses.
TEST_F(PatcherTest, TheSceneDrawsOnlyTheLinesThatCanShow) {
    KWPatcherNode* a = panel->AddNode(0, 0, "A", 0, 1, nullptr);
    KWPatcherNode* b = panel->AddNode(0, 0, "B", 1, 0, nullptr);
    KWPatcherNode* c = panel->AddNode(0, 0, "C", 0, 1, nullptr);
    auto place = [](KWPatcherNode* n, int left, int top) {
        n->SetLeft(left);
        n->SetTop(top);
    };
    // A's outlet at (-1000, -1000) and B's inlet at (2000, 2000): corner to corner across the
    // view. C's outlet far to the right and above: its line to B stays right of the view.
    place(a, -1000 - 12, -1000 - (a->Bottom - a->Top));
    place(b, 2000 - 12, 2000 + 1);
    place(c, 5000, -3000);
    panel->AddConnection(a, 0, b, 0);
    panel->AddConnection(c, 0, b, 0);
    ASSERT_EQ(panel->Connections(0)->StartPoint, (TPoint{-1000, -1000}));
    ASSERT_EQ(panel->Connections(0)->EndPoint, (TPoint{2000, 2000}));
    panel->ClearSelection();
    const long before = KWPatcherPanelProbe::LinesDrawn(*panel);
    panel->RenderScene(false);
    EXPECT_EQ(KWPatcherPanelProbe::LinesDrawn(*panel) - before, 1) << "only the line across the view";
    TBitmap& scene = panel->SceneBitmap();
    const int n = std::min(scene.Width(), scene.Height());
    ASSERT_GT(n, 100);
    for (int i = 0; i < n; ++i) {
        ASSERT_EQ(scene.PixelRGB(i, i), Px(clWindowText)) << i;
        if (i + 2 < n) {
            ASSERT_EQ(scene.PixelRGB(i + 2, i), Px(clWindow)) << i;
        }
    }
}

TEST_F(PatcherTest, APressPicksTheTopNodeWhileNodeAtGivesTheBottomOne) {
    KWPatcherNode* low = panel->AddNode(20, 20, "Low", 0, 0, nullptr);
    KWPatcherNode* high = panel->AddNode(30, 25, "High", 0, 0, nullptr);
    EXPECT_EQ(panel->NodeAt(35, 30), 0);
    panel->SelectOnly(low);
    Click(35, 30);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"High"}));
    EXPECT_EQ(panel->Nodes(1), high);
    Click(22, 22);  // only the low one is there: it comes to the top
    EXPECT_EQ(panel->Nodes(1), low);
    EXPECT_EQ(panel->NodeAt(35, 30), 0) << "the bottom-most holder of the point, now the high one";
    EXPECT_EQ(panel->NodeAt(5, 5), -1);
}

TEST_F(PatcherTest, ShiftPressTogglesButNeverEmptiesTheSelection) {
    KWPatcherNode* a = panel->AddNode(20, 20, "A", 0, 0, nullptr);
    KWPatcherNode* b = panel->AddNode(120, 20, "B", 0, 0, nullptr);
    panel->SelectOnly(a);
    Click(a->Left + 5, a->Top + 10, ssShift);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A"})) << "the only selected node stays";
    Click(b->Left + 5, b->Top + 10, ssShift);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "B"}));
    Click(a->Left + 5, a->Top + 10, ssShift);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B"}));
    EXPECT_FALSE(panel->Dragging());
}

TEST_F(PatcherTest, AClickOnOneOfSeveralKeepsOnlyItUnlessShiftIsHeldAtTheRelease) {
    panel->AddNode(20, 20, "A", 0, 0, nullptr);
    KWPatcherNode* b = panel->AddNode(120, 20, "B", 0, 0, nullptr);
    panel->AddNode(20, 120, "C", 0, 0, nullptr);
    panel->SelectAll();
    Press(b->Left + 5, b->Top + 10);
    Release(b->Left + 5, b->Top + 10, ssShift);
    EXPECT_EQ(panel->GetSelectedNodeCount(), 3);
    Click(b->Left + 5, b->Top + 10);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"B"}));
    EXPECT_TRUE(log.empty()) << "no move, no event";
}

TEST_F(PatcherTest, DraggingMovesTheSelectionAndReportsEachNodeAtTheRelease) {
    KWPatcherNode* a = panel->AddNode(20, 20, "A", 0, 0, nullptr);
    KWPatcherNode* b = panel->AddNode(120, 20, "B", 1, 0, nullptr);
    KWPatcherNode* c = panel->AddNode(20, 120, "C", 0, 1, nullptr);
    panel->AddConnection(c, 0, b, 0);
    panel->ClearSelection();
    panel->SelectNode(b);
    panel->SelectNode(a);
    panel->SetModified(false);
    int moves = 0;
    panel->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++moves; };
    Press(25, 30);
    EXPECT_TRUE(panel->Dragging());
    MoveTo(35, 35);
    MoveTo(40, 35);
    EXPECT_TRUE(log.empty()) << "nothing is reported during the drag";
    Release(40, 35);
    EXPECT_EQ(a->Left, 35);
    EXPECT_EQ(a->Top, 25);
    EXPECT_EQ(b->Left, 135);
    EXPECT_EQ(b->Top, 25);
    EXPECT_EQ(c->Left, 20) << "unselected nodes stay";
    EXPECT_EQ(panel->Connections(0)->EndPoint, b->InletPoint(0)) << "the line follows";
    EXPECT_EQ(log, (std::vector<std::string>{"moved B", "moved A"})) << "selection order";
    EXPECT_EQ(moves, 0) << "no OnMouseMove during a node drag";
    EXPECT_TRUE(panel->Modified());
}

TEST_F(PatcherTest, ConnectionDragsGoFromOutletToInletOfAnotherNode) {
    KWPatcherNode* a = panel->AddNode(20, 20, "A", 1, 1, nullptr);
    KWPatcherNode* b = panel->AddNode(120, 120, "B", 2, 1, nullptr);
    TPoint out = a->OutletPoint(0);
    Press(out.x, out.y - 2);
    EXPECT_TRUE(panel->Connecting());
    TPoint own = a->InletPoint(0);
    MoveTo(own.x, own.y + 3);
    EXPECT_EQ(panel->HighlightedInlet(), -1) << "its own inlet is no target";
    Release(own.x, own.y + 3);
    EXPECT_EQ(panel->ConnectionCount(), 0);
    EXPECT_TRUE(log.empty());

    Press(out.x, out.y - 2);
    TPoint in1 = b->InletPoint(1);
    MoveTo(in1.x, in1.y + 3);
    EXPECT_EQ(panel->HighlightedInlet(), 1);
    EXPECT_EQ(panel->HotNode(), b);
    Release(in1.x, in1.y + 3);
    EXPECT_EQ(log, (std::vector<std::string>{"create A:0>B:1"}));
    ASSERT_EQ(panel->ConnectionCount(), 1);
    EXPECT_TRUE(b->IsInletConnected(1));
    EXPECT_FALSE(b->IsInletConnected(0));

    // From an inlet to an outlet: the line still runs outlet to inlet.
    log.clear();
    TPoint bin0 = b->InletPoint(0);
    Press(bin0.x, bin0.y + 3);
    MoveTo(out.x, out.y - 2);
    EXPECT_EQ(panel->HighlightedOutlet(), 0);
    Release(out.x, out.y - 2);
    EXPECT_EQ(log, (std::vector<std::string>{"create A:0>B:0"}));

    // A veto frees the new connection.
    panel->OnCreateConnection = [](TObject*, KWPatcherConnection*, bool& abort) { abort = true; };
    Press(out.x, out.y - 2);
    MoveTo(in1.x, in1.y + 3);
    Release(in1.x, in1.y + 3);
    EXPECT_EQ(panel->ConnectionCount(), 2);
    EXPECT_FALSE(panel->Connecting());
}

TEST_F(PatcherTest, RubberBandSelectsWhatItOverlaps) {
    KWPatcherNode* a = panel->AddNode(20, 20, "A", 0, 0, nullptr);
    KWPatcherNode* b = panel->AddNode(150, 20, "B", 0, 0, nullptr);
    panel->ClearSelection();
    Press(5, 5);
    EXPECT_TRUE(panel->RubberBanding());
    MoveTo(a->Right, 100);  // touches A's right edge only
    EXPECT_EQ(panel->GetSelectedNodeCount(), 1) << "A overlaps";
    MoveTo(a->Left, 100);
    EXPECT_EQ(panel->GetSelectedNodeCount(), 0) << "touching the left edge is not overlapping";
    MoveTo(b->Left + 1, 100);
    EXPECT_EQ(Selected(), (std::vector<std::string>{"A", "B"}));
    QImage during = testwin::ClientPicture(*panel);
    EXPECT_NE(Pixel(during, 5, 60), Px(clWindow)) << "the band is drawn";
    Release(b->Left + 1, 100);
    EXPECT_FALSE(panel->RubberBanding());
    QImage after = testwin::ClientPicture(*panel);
    EXPECT_EQ(Pixel(after, 5, 60), Px(clWindow)) << "and taken away";
    Click(250, 150);  // empty space with the focus: nothing selected
    EXPECT_EQ(panel->GetSelectedNodeCount(), 0);
}

TEST_F(PatcherTest, APressThatOnlyFocusesKeepsTheSelectionUntilTheBandMoves) {
    auto* other = new TCustomControl(form);
    other->SetParent(form);
    other->SetBounds(320, 0, 50, 50);
    panel->AddNode(20, 20, "A", 0, 0, nullptr);
    panel->AddNode(150, 20, "B", 0, 0, nullptr);
    panel->SelectAll();
    other->SetFocus();
    EXPECT_FALSE(panel->Focused());
    Press(250, 150);
    EXPECT_TRUE(panel->Focused());
    EXPECT_EQ(panel->GetSelectedNodeCount(), 2);
    MoveTo(240, 140);
    EXPECT_EQ(panel->GetSelectedNodeCount(), 0);
    Release(240, 140);
}

TEST_F(PatcherTest, DeleteRemovesConnectionsThenNodesAndCtrlASelectsNodes) {
    KWPatcherNode* a = panel->AddNode(20, 20, "A", 1, 1, nullptr);
    KWPatcherNode* b = panel->AddNode(150, 20, "B", 1, 1, nullptr);
    KWPatcherNode* c = panel->AddNode(20, 120, "C", 2, 1, nullptr);
    KWPatcherConnection* ab = panel->AddConnection(a, 0, b, 0);
    KWPatcherConnection* bc = panel->AddConnection(b, 0, c, 0);
    panel->AddConnection(a, 0, c, 1);
    testwin::SendKey(panel, Qt::Key_A, Qt::ControlModifier, "\x01");
    EXPECT_EQ(panel->GetSelectedNodeCount(), 3);
    EXPECT_EQ(panel->GetSelectedConnectionCount(), 0);
    panel->ClearSelection();
    panel->SelectConnection(bc);
    panel->SelectConnection(ab);
    panel->SelectNode(c);
    testwin::SendKey(panel, Qt::Key_Delete);
    EXPECT_EQ(log, (std::vector<std::string>{"link B>C", "link A>B", "link A>C", "node C"}));
    EXPECT_EQ(panel->NodeCount(), 2);
    EXPECT_EQ(panel->ConnectionCount(), 0);
    EXPECT_TRUE(a->Connections.empty());
}

TEST_F(PatcherTest, AVetoKeepsAConnectionButNeverHangsADeletionOfItsNode) {
    KWPatcherNode* a = panel->AddNode(20, 20, "A", 1, 1, nullptr);
    KWPatcherNode* b = panel->AddNode(150, 20, "B", 1, 1, nullptr);
    KWPatcherConnection* ab = panel->AddConnection(a, 0, b, 0);
    panel->AddConnection(b, 0, b, 0);  // to itself: listed twice on b
    int asked = 0;
    panel->OnDeleteConnection = [&](TObject*, KWPatcherConnection*, bool& abort) {
        ++asked;
        abort = true;
    };
    panel->DeleteConnection(ab);
    EXPECT_EQ(panel->ConnectionCount(), 2);
    panel->ClearSelection();
    panel->SelectConnection(ab);
    panel->DeleteSelection();
    EXPECT_EQ(panel->ConnectionCount(), 2) << "a selected connection alone may be kept";
    panel->Clear();
    EXPECT_EQ(panel->NodeCount(), 0);
    EXPECT_EQ(panel->ConnectionCount(), 0);
    EXPECT_EQ(asked, 4);
    EXPECT_EQ(log, (std::vector<std::string>{"node B", "node A"})) << "from the last to the first";
}

// Clear tells of every connection and node in the order that deleting the nodes one by one,
// the last first, tells of them, however the connections lie in the lists: a chain, gains that
// also feed the first one, a node fed twice by one outlet and a node that feeds itself.
TEST_F(PatcherTest, ClearTellsWhatDeletingEachNodeFromTheLastTells) {
    auto build = [&] {
        std::vector<KWPatcherNode*> n;
        for (int i = 0; i < 7; ++i)
            n.push_back(panel->AddNode(20 + 40 * i, 20, std::string(1, char('A' + i)), 2, 1, nullptr));
        for (int i = 6; i >= 1; --i) panel->AddConnection(n[i], 0, n[i - 1], 0);
        for (int i = 2; i < 7; i += 2) panel->AddConnection(n[i], 0, n[0], 1);
        panel->AddConnection(n[5], 0, n[2], 1);
        panel->AddConnection(n[5], 0, n[2], 1);
        panel->AddConnection(n[3], 0, n[3], 1);
        log.clear();
    };
    build();
    while (panel->NodeCount() > 0) panel->DeleteNode(panel->Nodes(panel->NodeCount() - 1));
    const std::vector<std::string> oneByOne = log;
    ASSERT_EQ(oneByOne.size(), 7u + 12u);

    build();
    // What a handler asks of the view meanwhile: a node told of has no connection left.
    panel->OnDeleteNode = [this](TObject*, KWPatcherNode* n) {
        log.push_back("node " + n->Caption);
        for (int i = 0; i < n->InletCount; ++i) EXPECT_FALSE(n->IsInletConnected(i)) << n->Caption << i;
    };
    panel->SetModified(false);
    panel->Clear();
    EXPECT_EQ(log, oneByOne);
    EXPECT_EQ(panel->NodeCount(), 0);
    EXPECT_EQ(panel->ConnectionCount(), 0);
    EXPECT_TRUE(panel->Modified());
}

// Deleting a selection tells of every connection and node, and leaves the lists, as deleting
// them one by one does (each selected connection, then each selected node, in selection
// order), however the selection lies in the lists: nodes picked in another order than they
// were made, a hub with many connections, a node fed twice by one outlet, a node that feeds
// itself, connections selected with their nodes, one of them kept by a veto.
TEST_F(PatcherTest, DeletingASelectionTellsAndLeavesWhatDeletingItOneByOneDoes) {
    std::vector<KWPatcherNode*> n;
    std::vector<KWPatcherConnection*> k;
    auto build = [&] {
        n.clear();
        k.clear();
        for (int i = 0; i < 9; ++i)
            n.push_back(panel->AddNode(20 + 30 * i, 20 + 10 * (i % 3), std::string(1, char('A' + i)), 2, 2, nullptr));
        for (int i = 8; i >= 1; --i) k.push_back(panel->AddConnection(n[i], 0, n[i - 1], 0));
        for (int i = 2; i < 9; ++i) k.push_back(panel->AddConnection(n[i], 1, n[0], 1));
        k.push_back(panel->AddConnection(n[5], 0, n[2], 1));
        k.push_back(panel->AddConnection(n[5], 0, n[2], 1));
        k.push_back(panel->AddConnection(n[3], 0, n[3], 1));
        k.push_back(panel->AddConnection(n[6], 1, n[7], 1));
        panel->ClearSelection();
        // Connections first in the selection: F>E, I>A (kept by the veto), D>C; then the
        // nodes G, C and D, and the hub A stays.
        for (int c : {3, 14, 5}) panel->SelectConnection(k[size_t(c)]);
        for (int i : {6, 2, 3}) panel->SelectNode(n[size_t(i)]);
        panel->SetModified(false);
        log.clear();
    };
    panel->OnDeleteConnection = [this](TObject*, KWPatcherConnection* c, bool& abort) {
        log.push_back("link " + c->FromNode->Caption + ">" + c->ToNode->Caption);
        abort = c->FromNode->Caption == "I" && c->ToNode->Caption == "A";
    };
    // What the view holds: the boxes with their lists of lines, the lines, the selection.
    auto state = [&] {
        auto line = [](const KWPatcherConnection* c) {
            return c->FromNode->Caption + ":" + std::to_string(c->OutletIndex) + ">" + c->ToNode->Caption + ":" +
                   std::to_string(c->InletIndex) + (c->Selected ? "*" : "");
        };
        std::vector<std::string> out;
        for (int i = 0; i < panel->NodeCount(); ++i) {
            const KWPatcherNode* node = panel->Nodes(i);
            // A node lists the view's lines that start or end at it, as they were added.
            std::vector<KWPatcherConnection*> own;
            for (int j = 0; j < panel->ConnectionCount(); ++j) {
                KWPatcherConnection* c = panel->Connections(j);
                if (c->FromNode == node) own.push_back(c);
                if (c->ToNode == node) own.push_back(c);
            }
            EXPECT_EQ(node->Connections, own) << node->Caption;
            std::string s = node->Caption + (node->Selected ? "*" : "") + " [";
            for (const KWPatcherConnection* c : node->Connections) s += line(c) + " ";
            out.push_back(s + "]");
        }
        for (int i = 0; i < panel->ConnectionCount(); ++i) out.push_back(line(panel->Connections(i)));
        for (int i = 0; i < panel->GetSelectedConnectionCount(); ++i)
            out.push_back("selected " + line(panel->GetSelectedConnection(i)));
        for (int i = 0; i < panel->GetSelectedNodeCount(); ++i)
            out.push_back("selected " + panel->GetSelectedNode(i)->Caption);
        return out;
    };

    build();
    for (int c : {3, 14, 5}) panel->DeleteConnection(k[size_t(c)]);
    for (int i : {6, 2, 3}) panel->DeleteNode(n[size_t(i)]);
    const std::vector<std::string> told = log;
    const std::vector<std::string> left = state();
    ASSERT_EQ(told.size(), 3u + 4u + 4u + 3u + 3u);
    ASSERT_EQ(panel->NodeCount(), 6);
    ASSERT_EQ(panel->ConnectionCount(), 6) << "I>H, B>A, E>A, F>A, H>A and the kept I>A";
    ASSERT_EQ(panel->GetSelectedConnectionCount(), 1);
    panel->Clear();

    build();
    // What a handler asks of the view meanwhile: a node told of has no connection left.
    panel->OnDeleteNode = [this](TObject*, KWPatcherNode* node) {
        log.push_back("node " + node->Caption);
        for (int i = 0; i < node->InletCount; ++i) EXPECT_FALSE(node->IsInletConnected(i)) << node->Caption << i;
    };
    panel->DeleteSelection();
    EXPECT_EQ(log, told);
    EXPECT_EQ(state(), left);
    EXPECT_TRUE(panel->Modified());

    // Select All, then Delete: nothing is left, and the view is as new.
    panel->SelectAll();
    panel->DeleteSelection();
    EXPECT_EQ(panel->NodeCount(), 0);
    EXPECT_EQ(panel->ConnectionCount(), 0);
    EXPECT_EQ(panel->GetSelectedNodeCount(), 0);
    EXPECT_EQ(panel->GetSelectedConnectionCount(), 0);
}

// A veto keeps a selected connection selected; with nothing deleted the view is not modified.
TEST_F(PatcherTest, AVetoedSelectionStaysSelectedAndUnmodified) {
    KWPatcherNode* a = panel->AddNode(20, 20, "A", 1, 1, nullptr);
    KWPatcherNode* b = panel->AddNode(150, 20, "B", 1, 1, nullptr);
    KWPatcherConnection* ab = panel->AddConnection(a, 0, b, 0);
    panel->OnDeleteConnection = [](TObject*, KWPatcherConnection*, bool& abort) { abort = true; };
    panel->SelectOnlyConnection(ab);
    panel->SetModified(false);
    panel->DeleteSelection();
    EXPECT_FALSE(panel->Modified());
    ASSERT_EQ(panel->GetSelectedConnectionCount(), 1);
    EXPECT_EQ(panel->GetSelectedConnection(0), ab);
    EXPECT_EQ(a->Connections, (std::vector<KWPatcherConnection*>{ab}));
    EXPECT_EQ(b->Connections, (std::vector<KWPatcherConnection*>{ab}));
}

TEST_F(PatcherTest, ADeletedNodeIsForgottenByTheHoverAndTheDrags) {
    KWPatcherNode* a = panel->AddNode(20, 20, "A", 1, 1, nullptr);
    KWPatcherNode* b = panel->AddNode(150, 20, "B", 1, 1, nullptr);
    // Hover a port, delete the node with the key, move on.
    TPoint in = b->InletPoint(0);
    panel->SimulateMouse(QEvent::MouseMove, mbLeft, 0, in.x, in.y + 3);
    EXPECT_EQ(panel->HotNode(), b);
    EXPECT_EQ(panel->HighlightedInlet(), 0);
    panel->SelectOnly(b);
    testwin::SendKey(panel, Qt::Key_Delete);
    EXPECT_EQ(panel->HotNode(), nullptr);
    EXPECT_EQ(panel->HighlightedInlet(), -1);
    panel->SimulateMouse(QEvent::MouseMove, mbLeft, 0, 200, 150);
    // A drag whose node goes, then the release.
    Press(a->Left + 5, a->Top + 10);
    panel->Clear();
    MoveTo(60, 60);
    Release(60, 60);
    EXPECT_FALSE(panel->Dragging());
    // A connection drag whose anchor goes.
    KWPatcherNode* c = panel->AddNode(20, 20, "C", 1, 1, nullptr);
    TPoint out = c->OutletPoint(0);
    Press(out.x, out.y - 2);
    panel->Clear();
    MoveTo(60, 60);
    Release(60, 60);
    EXPECT_FALSE(panel->Connecting());
    EXPECT_EQ(panel->ConnectionCount(), 0);
}

TEST_F(PatcherTest, ScrollingMovesTheNodesAndTheRangeFollowsAtTheEnd) {
    KWPatcherNode* a = panel->AddNode(20, 20, "A", 0, 0, nullptr);
    KWPatcherNode* far = panel->AddNode(200, 400, "Far", 0, 0, nullptr);
    panel->RecomputeRange();
    EXPECT_TRUE(panel->VertBar().Shown());
    EXPECT_FALSE(panel->HorzBar().Shown());
    EXPECT_EQ(panel->ClientWidth(), 300 - 16) << "the vertical bar takes its room";
    EXPECT_EQ(panel->ContentRect().Bottom, far->Bottom + 3);
    panel->HandleVertScroll({SB_LINEDOWN, 0});
    EXPECT_EQ(a->Top, 12);
    EXPECT_EQ(panel->ContentRect().Top, -8);
    panel->HandleVertScroll({SB_LINEUP, 0});
    panel->HandleVertScroll({SB_LINEUP, 0});  // at the start already
    EXPECT_EQ(a->Top, 20);
    panel->HandleVertScroll({SB_BOTTOM, 0});
    EXPECT_EQ(panel->ContentRect().Bottom, panel->ClientHeight());
    panel->VertScrollBar().SetTracking(false);
    int before = a->Top;
    panel->HandleVertScroll({SB_THUMBTRACK, 0});
    EXPECT_EQ(a->Top, before) << "no tracking: the thumb alone moves";
    panel->HandleVertScroll({SB_THUMBPOSITION, 0});
    EXPECT_EQ(a->Top, 20);
    // Through the window's own scroll bar: a line down, then the end of the
    // action recomputes the range from the nodes (nothing is above the first).
    panel->VertBar().Bar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(a->Top, 12);
    EXPECT_EQ(panel->ContentRect().Top, 0);
    EXPECT_EQ(panel->VertBar().Bar()->value(), panel->VertBar().Pos());
    panel->VertBar().Bar()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(far->Bottom + 3, panel->ClientHeight());
    EXPECT_EQ(panel->VertBar().Bar()->value(), panel->VertBar().Pos());
    EXPECT_TRUE(log.empty()) << "scrolling moves no node in the document's eyes";
    EXPECT_EQ(panel->ScrollOffset(), (TPoint{0, a->Top - 20})) << "where the patch's boxes are: scrolled back";
    panel->Clear();
    EXPECT_EQ(panel->ScrollOffset(), (TPoint{0, 0}));
}

// Boxes placed at the ends of the ints are held where the box, its lines and the
// range round it add up; boxes as far out as a document may place them scroll to
// either end and back without being moved.
TEST_F(PatcherTest, BoxesAtTheEndsOfTheIntsAreHeldWhereTheyAddUp) {
    constexpr int P = plat::kPlacementLimit, L = plat::kLayoutLimit;
    KWPatcherNode* high = panel->AddNode(2147483647, 2147483647, "High", 1, 1, nullptr);
    KWPatcherNode* low = panel->AddNode(-2147483647 - 1, -2147483647 - 1, "Low", 1, 1, nullptr);
    KWPatcherNode* near = panel->AddNode(20, 20, "Near", 1, 1, nullptr);
    panel->AddConnection(low, 0, high, 0);
    EXPECT_EQ(high->Rect().Left, P);
    EXPECT_EQ(high->Rect().Top, P);
    EXPECT_EQ(low->Rect().Left, -P);
    EXPECT_EQ(low->Rect().Top, -P);
    EXPECT_EQ(near->Rect().Left, 20) << "an ordinary place stays";
    for (KWPatcherNode* n : {high, low, near}) {
        EXPECT_EQ(n->Right - n->Left, std::max(Text(n->Caption).cx + 14, 24)) << n->Caption;
        EXPECT_GT(n->Bottom, n->Top) << n->Caption;
    }
    panel->RecomputeRange();
    EXPECT_EQ(panel->ContentRect(), (TRect{-P - 3, -P - 3, high->Right + 3, high->Bottom + 3}));

    panel->Clear();
    high = panel->AddNode(L, L, "High", 1, 1, nullptr);
    low = panel->AddNode(-L, -L, "Low", 1, 1, nullptr);
    panel->RecomputeRange();
    panel->HandleHorzScroll({SB_RIGHT, 0});
    panel->HandleVertScroll({SB_BOTTOM, 0});
    panel->Repaint();
    EXPECT_EQ(high->Right + 3, panel->ClientWidth());
    EXPECT_EQ(high->Bottom + 3, panel->ClientHeight());
    EXPECT_EQ(high->Left - low->Left, 2 * L) << "the far box is where it was beside the other";
    panel->HandleHorzScroll({SB_LEFT, 0});
    panel->HandleVertScroll({SB_TOP, 0});
    panel->Repaint();
    EXPECT_EQ(low->Rect().Left, 3);
    EXPECT_EQ(low->Rect().Top, 3);
    EXPECT_EQ(high->Left - low->Left, 2 * L);
}

TEST_F(PatcherTest, TheWheelScrollsByLineStepsAndTheRangeFollows) {
    KWPatcherNode* a = panel->AddNode(20, 20, "A", 0, 0, nullptr);
    panel->AddNode(400, 400, "Far", 0, 0, nullptr);
    panel->RecomputeRange();
    const int step = 8 * QApplication::wheelScrollLines();
    auto wheel = [&](QPoint delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QWheelEvent e(QPointF(50, 50), panel->mapToGlobal(QPointF(50, 50)), QPoint(), delta, Qt::NoButton, mods,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(panel, &e);
        EXPECT_TRUE(e.isAccepted()) << "the wheel stops at the pane";
    };
    wheel({0, -120});  // a notch towards the user: the content moves up
    EXPECT_EQ(a->Top, 20 - step);
    wheel({0, -60});  // half a notch from a fine-grained wheel: nothing yet
    EXPECT_EQ(a->Top, 20 - step);
    wheel({0, -60});
    EXPECT_EQ(a->Top, 20 - 2 * step);
    wheel({-120, 0});  // tilted
    EXPECT_EQ(a->Left, 20 - step);
    wheel({0, -120}, Qt::ShiftModifier);
    EXPECT_EQ(a->Left, 20 - 2 * step);
    EXPECT_EQ(a->Top, 20 - 2 * step);
    // Back up: the range is recomputed at the end of each notch, so the view
    // stops where the top node is 3 px inside, as with the scroll bar.
    for (int k = 0; k < 10; ++k) wheel({0, 120});
    EXPECT_EQ(a->Top, 3);
    EXPECT_EQ(panel->ContentRect().Top, 0);
    EXPECT_TRUE(log.empty());
}

TEST_F(PatcherTest, AResizeKeepsTheContentInView) {
    KWPatcherNode* a = panel->AddNode(20, 20, "A", 0, 0, nullptr);
    panel->AddNode(20, 400, "Far", 0, 0, nullptr);
    panel->RecomputeRange();
    panel->HandleVertScroll({SB_BOTTOM, 0});
    int scrolled = a->Top;
    EXPECT_LT(scrolled, 0);
    panel->SetBounds(0, 0, 304, 604);  // now everything fits
    EXPECT_EQ(a->Top, 20);
    EXPECT_FALSE(panel->VertBar().Shown());
}
