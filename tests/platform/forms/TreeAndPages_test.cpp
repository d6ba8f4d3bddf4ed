// The tree view, the page control and a form's title-bar buttons: what the
// user's actions raise, and that code raises nothing.
#include <gtest/gtest.h>

#include <QTabBar>
#include <QTreeWidget>

#include <string>
#include <vector>

#include "platform/forms/ImgList.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/TreeView.h"
#include "tests/platform/forms/TestWindows.h"

using testwin::ClickNode;

// The handlers write one log, so the test can check the order of question and notice as well as
// their number. A move the user makes gives "ask" and then, if it was allowed, "now"; a refused
// one leaves a lone "ask". Moves made by code must leave the log empty.
TEST(TreeViewTest, TheUsersMovesAreAskedAndToldAndCodeRaisesNothing) {
    TForm* f = testwin::MakeActiveForm();
    auto* t = new TTreeView(f);
    t->SetParent(f);
    t->SetBounds(10, 10, 200, 250);
    std::vector<std::string> log;
    t->OnChanging = [&](TObject*, TTreeNode* n, bool& allow) {
        allow = n->Parent() != nullptr;  // roots only group
        log.push_back("ask " + n->Text());
    };
    // The node may be null when nothing is selected, so the handler checks before it reads the
    // text.
    t->OnChange = [&](TObject*, TTreeNode* n) { log.push_back("now " + (n ? n->Text() : std::string("none"))); };

    TTreeNode* a = t->AddChild(nullptr, "a", 1);
    TTreeNode* a1 = t->AddChild(a, "a1", 11);
    TTreeNode* a2 = t->AddChild(a, "a2", -1);
    TTreeNode* b = t->AddChild(nullptr, "b", 2);
    TTreeNode* b1 = t->AddChild(b, "b1", 21);
    // With a open and b closed the rows on screen are a, a1, a2, b. The clicks and Up keys below
    // count on that order, and b1 has no row at all.
    a->SetExpanded(true);
    EXPECT_EQ(t->RootCount(), 2);
    EXPECT_EQ(a->Count(), 2);
    EXPECT_EQ(a2->Parent(), a);
    EXPECT_EQ(a2->Data(), -1);
    EXPECT_EQ(b1->Level(), 1);
    EXPECT_TRUE(a->Expanded());
    EXPECT_FALSE(b->Expanded());
    EXPECT_EQ(b1->DisplayRect().Width(), 0) << "under a closed node";

    t->SetSelected(a1);
    EXPECT_EQ(t->Selected(), a1);
    EXPECT_TRUE(a1->Selected());
    EXPECT_TRUE(log.empty()) << "selecting from code raises nothing";

    ClickNode(t, a2);
    EXPECT_EQ(t->Selected(), a2);
    // b is a root, so OnChanging refuses it. The tree widget has to put its own current row back
    // as well, or the next key would start from b.
    ClickNode(t, b);
    EXPECT_EQ(t->Selected(), a2) << "a refused move leaves the selection";
    EXPECT_EQ(t->Widget()->currentItem()->text(0).toStdString(), "a2") << "and the current row with it";
    t->SetFocus();
    // Up starts from a2, the row restored after the refusal, and reaches a1. Had the current row
    // stayed on b, Up would have led to a2 instead.
    testwin::SendKey(t->Widget(), Qt::Key_Up);
    EXPECT_EQ(t->Selected(), a1);
    // The row above a1 is its parent a, a root, so this move is asked about and refused. It
    // accounts for the last "ask a" in the log, which has no "now" after it.
    testwin::SendKey(t->Widget(), Qt::Key_Up);
    EXPECT_EQ(t->Selected(), a1);
    EXPECT_EQ(log, (std::vector<std::string>{"ask a2", "now a2", "ask b", "ask a1", "now a1", "ask a"}));

    TRect r = a2->DisplayRect();
    EXPECT_EQ(t->NodeAt(r.Left + 5, r.Top + 2), a2);
    // The log is emptied first so that whatever it holds afterwards can only come from ClearNodes,
    // which drops a selected node here.
    log.clear();
    t->ClearNodes();
    EXPECT_EQ(t->RootCount(), 0);
    EXPECT_EQ(t->Selected(), nullptr);
    EXPECT_TRUE(log.empty()) << "clearing raises nothing";
    delete f;
}

TEST(TreeViewTest, NodesShowTheirPicturesFromTheImageList) {
    TForm* f = testwin::MakeActiveForm();
    auto* images = new TImageList(f, 16, 16);
    // The strip holds two 16 by 16 pictures side by side. The first is red throughout, the mask
    // colour; the second has a blue band from row 4 to row 11 with red above and below it.
    TBitmap strip(32, 16);
    strip.Canvas().Brush().SetColor(clRed);
    strip.Canvas().FillRect({0, 0, 32, 16});
    strip.Canvas().Brush().SetColor(clBlue);
    strip.Canvas().FillRect({16, 4, 32, 12});
    images->AddMasked(strip, clRed);
    auto* t = new TTreeView(f);
    t->SetParent(f);
    t->SetBounds(0, 0, 150, 100);
    TTreeNode* n = t->AddChild(nullptr, "n");
    EXPECT_TRUE(t->Widget()->topLevelItem(0)->icon(0).isNull());
    t->SetImages(images);
    // Both indexes name the second picture, so the icon is the same whether the node is selected
    // or not. In that picture (8, 8) falls in the blue band and (8, 1) in the red above it, which
    // the mask makes transparent.
    n->SetImageIndex(1);
    n->SetSelectedIndex(1);
    QIcon icon = t->Widget()->topLevelItem(0)->icon(0);
    ASSERT_FALSE(icon.isNull());
    QImage shown = icon.pixmap(16, 16).toImage();
    EXPECT_EQ(shown.pixelColor(8, 8), QColor(Qt::blue));
    EXPECT_EQ(shown.pixelColor(8, 1).alpha(), 0) << "the mask colour is transparent";
    // The list goes before the tree that uses it. The tree must drop its pointer and take the
    // icons off its nodes, and the form, which owned the list, must not delete it a second time
    // below.
    delete images;
    EXPECT_EQ(t->Images(), nullptr) << "a list that goes is let go";
    EXPECT_TRUE(t->Widget()->topLevelItem(0)->icon(0).isNull());
    delete f;
}

TEST(PageControlTest, OnlyTheActivePageShowsAndOnlyTheUserRaisesChange) {
    TForm* f = testwin::MakeActiveForm();
    auto* pc = new TPageControl(f);
    pc->SetParent(f);
    pc->SetBounds(10, 10, 290, 200);
    pc->SetTabWidth(80);
    auto* one = new TTabSheet(f);
    one->SetCaption("Sources");
    one->SetPageControl(pc);
    auto* two = new TTabSheet(f);
    two->SetCaption("Range");
    two->SetPageControl(pc);
    int changes = 0;
    pc->OnChange = [&](TObject*) { ++changes; };

    EXPECT_EQ(pc->PageCount(), 2);
    EXPECT_EQ(pc->ActivePage(), one) << "the first page joined is active";
    EXPECT_EQ(two->PageIndex(), 1);
    EXPECT_EQ(pc->TabBar()->tabText(1).toStdString(), "Range");
    EXPECT_EQ(pc->TabBar()->tabRect(0).width(), 80);
    EXPECT_EQ(one->BoundsRect(), pc->DisplayRect());
    EXPECT_GT(pc->DisplayRect().Top, 10) << "below the tabs";
    EXPECT_TRUE(one->Visible());
    EXPECT_FALSE(two->Visible());

    // The page changes hands here without OnChange. It also leaves the first tab inactive, so that
    // the click on it below is a real change and counts as one.
    pc->SetActivePage(two);
    EXPECT_EQ(changes, 0) << "code raises nothing";
    EXPECT_TRUE(two->Visible());
    EXPECT_FALSE(one->Visible());
    testwin::ClickWidget(pc->TabBar(), pc->TabBar()->tabRect(0).center());
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(pc->ActivePage(), one);
    EXPECT_TRUE(one->Visible());

    two->SetCaption("MIDI Range");
    EXPECT_EQ(pc->TabBar()->tabText(1).toStdString(), "MIDI Range");
    // This deletes the active page. Its tab goes with it and the page that remains becomes active,
    // so the control is not left pointing at a deleted sheet.
    delete one;
    EXPECT_EQ(pc->PageCount(), 1);
    EXPECT_EQ(pc->ActivePage(), two);
    EXPECT_EQ(pc->TabBar()->count(), 1);
    delete f;
}

TEST(FormBorderIconsTest, OnlyTheButtonsAskedForAreOffered) {
    TForm f(nullptr);
    f.SetBorderStyle(bsDialog);
    // BorderIcons gives back what was asked for, not what the border shows: a dialog has no
    // minimise or maximise button, yet their bits are kept.
    EXPECT_EQ(f.BorderIcons(), biSystemMenu | biMinimize | biMaximize);
    f.SetBorderIcons(0);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowCloseButtonHint);
    // Qt adds a window type's usual buttons unless CustomizeWindowHint is set, so clearing the
    // close hint alone would not be enough to take the button away.
    EXPECT_TRUE(f.windowFlags() & Qt::CustomizeWindowHint);
    EXPECT_TRUE(f.windowFlags() & Qt::Dialog) << "the border style stays";
    f.SetBorderIcons(biSystemMenu);
    EXPECT_TRUE(f.windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowMaximizeButtonHint);
}

// What a window manager is offered for each border: a dialog or a tool
// window shows at most its close box, whatever icons it asks for; only the
// sizeable borders can be resized, and a fixed size follows the form's
// bounds.
TEST(FormBorderIconsTest, EachBorderStyleGivesItsFrameAndButtons) {
    // The close box governs the other two buttons: in the last case minimise and maximise are
    // asked for without biSystemMenu and the window gets none of the three. The size does not
    // depend on the buttons, as bsSingle offers maximise and is still fixed.
    constexpr unsigned all = biSystemMenu | biMinimize | biMaximize;
    const struct {
        TBorderStyle style;
        TBorderIcons icons;
        Qt::WindowType type;
        bool close, minimise, maximise, fixed;
    } cases[] = {
        {bsSizeable, all, Qt::Window, true, true, true, false},
        {bsSizeable, biSystemMenu | biMinimize, Qt::Window, true, true, false, false},
        {bsSingle, all, Qt::Window, true, true, true, true},
        {bsDialog, all, Qt::Dialog, true, false, false, true},
        {bsDialog, biSystemMenu, Qt::Dialog, true, false, false, true},
        {bsDialog, 0, Qt::Dialog, false, false, false, true},
        {bsToolWindow, all, Qt::Tool, true, false, false, true},
        {bsToolWindow, 0, Qt::Tool, false, false, false, true},
        {bsSizeToolWin, biSystemMenu, Qt::Tool, true, false, false, false},
        {bsSizeable, biMinimize | biMaximize, Qt::Window, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "style " << c.style << ", icons " << c.icons);
        TForm f(nullptr);
        // The icons come before the style here and after it in the test above, so the flags must
        // come out right in either order. The bounds come last, when the style has already fixed
        // the size, and must move that fixed size along.
        f.SetBorderIcons(c.icons);
        f.SetBorderStyle(c.style);
        f.SetBounds(10, 10, 200, 100);
        const Qt::WindowFlags flags = f.windowFlags();
        EXPECT_EQ(f.windowType(), c.type);
        EXPECT_FALSE(flags & Qt::FramelessWindowHint);
        EXPECT_EQ(bool(flags & Qt::WindowCloseButtonHint), c.close);
        EXPECT_EQ(bool(flags & Qt::WindowMinimizeButtonHint), c.minimise);
        EXPECT_EQ(bool(flags & Qt::WindowMaximizeButtonHint), c.maximise);
        // Qt has no flag for a fixed size; a window is fixed when its minimum and maximum are
        // equal.
        EXPECT_EQ(f.minimumSize() == f.maximumSize(), c.fixed);
        if (c.fixed) {
            EXPECT_EQ(f.maximumSize(), QSize(200, 100));
            // The frame lies outside the form's bounds, so a client width of 300 makes the widget
            // itself 300 wide and leaves the height at 100.
            f.SetClientWidth(300);
            EXPECT_EQ(f.maximumSize(), QSize(300, 100)) << "the fixed size follows the bounds";
            EXPECT_EQ(f.QWidget::width(), 300);
        }
    }
    // bsNone stands apart from the table because the loop expects every style in it to have a
    // frame.
    TForm none(nullptr);
    none.SetBorderStyle(bsNone);
    EXPECT_TRUE(none.windowFlags() & Qt::FramelessWindowHint);
}

// A drop-down stays a tool window that neither showing nor a click activates,
// whatever border it is given before or after, and becomes a plain window again.
TEST(FormBorderIconsTest, ADropDownKeepsOffTheTaskBarAndNeverActivates) {
    TForm f(nullptr);
    f.SetBorderStyle(bsNone);
    f.SetStayOnTop(true);
    f.SetNoActivate(true);
    // Changing the style works out the window flags afresh, so the tool type, the refusal of focus
    // and the stay-on-top flag have to survive each change. The frame alone follows the style, off
    // for bsNone and on for bsSingle.
    for (TBorderStyle later : {bsNone, bsSingle, bsNone}) {
        SCOPED_TRACE(later);
        f.SetBorderStyle(later);
        EXPECT_EQ(f.windowType(), Qt::Tool);
        EXPECT_TRUE(f.windowFlags() & Qt::WindowDoesNotAcceptFocus);
        EXPECT_TRUE(f.testAttribute(Qt::WA_ShowWithoutActivating));
        EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(bool(f.windowFlags() & Qt::FramelessWindowHint), later == bsNone);
    }
    // Taking this back undoes what it brought, the tool type and both activation settings, but not
    // stay-on-top, which was asked for separately.
    f.SetNoActivate(false);
    EXPECT_EQ(f.windowType(), Qt::Window);
    EXPECT_FALSE(f.windowFlags() & Qt::WindowDoesNotAcceptFocus);
    EXPECT_FALSE(f.testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(f.windowFlags() & Qt::WindowStaysOnTopHint);
}
