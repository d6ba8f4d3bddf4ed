// Tool windows moved by the mouse between docks and floating, and floating
// windows' own behaviour, all through synthetic mouse and key events.
#include <gtest/gtest.h>

#include <QCloseEvent>

#include <string>
#include <vector>

#include "platform/forms/Monitors.h"
#include "tests/controls/toolbars/ToolbarTestKit.h"

using namespace toolkit;

namespace {
struct ToolWindowTest : ::testing::Test {
    DockForm f;
    TDockToolbar* bar = f.Standard(f.top);

    // Drags the bar by its handle (docked) so that the handle lands at `to`.
    void DragHandleTo(TPoint to, TShiftState shift = 0) { Drag(bar, HandleOf(bar), to, shift); }
    // Floats the bar with a drag to (300, 300).
    void FloatIt() { DragHandleTo({300, 300}); }
    TPoint CaptionPoint() const {
        TRect r = ScreenRect(bar);
        return {r.Left + 50, r.Top + 8};
    }
};
}  // namespace

TEST_F(ToolWindowTest, DraggingAlongItsOwnDockKeepsItDockedAndMovesItInTheRow) {
    TPoint h = HandleOf(bar);
    Press(bar, h);
    ASSERT_TRUE(bar->Dragging());
    EXPECT_EQ(bar->DragOutlineRect(), ScreenRect(bar)) << "the outline shows at the press";
    EXPECT_EQ(bar->DragOutlineThickness(), 1);
    MoveTo(bar, {h.x + 50, h.y});
    EXPECT_EQ(bar->DragTarget(), f.top);
    EXPECT_EQ(bar->DragOutlineRect(), ScreenRect(bar).Offset(50, 0));
    Release(bar, {h.x + 50, h.y});
    EXPECT_FALSE(bar->Dragging());
    EXPECT_EQ(bar->DockedTo(), f.top);
    EXPECT_EQ(bar->DockRow(), 0);
    EXPECT_EQ(bar->DockPos(), 50);
    EXPECT_EQ(bar->Left(), 50);
    EXPECT_EQ(plat::DragOutline::Current(), nullptr) << "the outline is gone";

    // More than 5 pixels past the row's far boundary asks for a new row.
    TDockToolbar* other = f.MakeToolbar("Other", {2}, f.top, 300);
    DragHandleTo({HandleOf(bar).x, HandleOf(bar).y + 20});
    EXPECT_EQ(bar->DockedTo(), f.top);
    EXPECT_EQ(bar->DockRow(), 1);
    EXPECT_EQ(other->DockRow(), 0);
    EXPECT_EQ(f.top->Height(), 2 + 26 + 26);
    // Dropped in the band at the top of the dock: a new row before row 0.
    DragHandleTo({HandleOf(bar).x, ScreenRect(f.top).Top - 8});
    EXPECT_EQ(bar->DockRow(), 0);
    EXPECT_EQ(other->DockRow(), 1);
}

TEST_F(ToolWindowTest, MovesBetweenDocksAndTakesEachDocksOrientation) {
    TRect left = ScreenRect(f.left);
    DragHandleTo({left.Left + 1, left.Top + 150});
    ASSERT_EQ(bar->DockedTo(), f.left);
    EXPECT_TRUE(f.top->BarList().empty());
    EXPECT_EQ(f.top->Height(), 0);
    EXPECT_EQ(bar->Width(), 27);
    EXPECT_EQ(bar->Height(), 201);
    EXPECT_EQ(f.left->Width(), 27);
    // The buttons run down the column, separators across it.
    EXPECT_EQ(bar->Controls(3)->BoundsRect(), Bounds(0, 66, 23, 6));

    TRect bottom = ScreenRect(f.bottom);
    Drag(bar, {ScreenRect(bar).Left + 13, ScreenRect(bar).Top + 6}, {bottom.Left + 100, bottom.Top - 1});
    ASSERT_EQ(bar->DockedTo(), f.bottom);
    EXPECT_EQ(bar->Width(), 209);
    EXPECT_EQ(f.bottom->Height(), 26);
    EXPECT_EQ(f.bottom->Top() + f.bottom->Height(), f.form->ClientHeight()) << "the bottom dock keeps its bottom edge";
    EXPECT_EQ(f.left->Width(), 0);
}

TEST_F(ToolWindowTest, DroppedAwayFromEveryDockItFloatsWhereTheOutlineWas) {
    std::vector<std::string> log;
    bar->OnDockChanging = [&](TObject*) { log.push_back("changing"); };
    bar->OnDockChangingEx = [&](TObject*, TDock* d) { log.push_back(d ? "changing-ex dock" : "changing-ex none"); };
    bar->OnRecreating = [&](TObject*) { log.push_back("recreating"); };
    bar->OnDockChangingHidden = [&](TObject*, TDock* d) {
        log.push_back(std::string("changing-hidden ") + (d ? "dock" : "none") + (bar->isVisible() ? " shown" : " hidden"));
    };
    bar->OnMove = [&](TObject*) { log.push_back("move"); };
    bar->OnRecreated = [&](TObject*) { log.push_back("recreated"); };
    bar->OnDockChanged = [&](TObject*) { log.push_back("changed"); };

    TPoint h = HandleOf(bar);
    Press(bar, h);
    MoveTo(bar, {300, 300});
    EXPECT_EQ(bar->DragTarget(), nullptr);
    EXPECT_EQ(bar->DragOutlineThickness(), 4) << "a floating outline is as thick as the frame";
    TRect outline = bar->DragOutlineRect();
    EXPECT_EQ(outline.Width(), 212);
    EXPECT_EQ(outline.Height(), 48);
    Release(bar, {300, 300});

    EXPECT_TRUE(bar->Floating());
    EXPECT_FALSE(bar->IsDocked());
    EXPECT_EQ(bar->DockedTo(), nullptr);
    EXPECT_EQ(bar->FloatPos(), (TPoint{outline.Left, outline.Top}));
    EXPECT_EQ(ScreenRect(bar), outline);
    EXPECT_TRUE(bar->isWindow());
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->OwningForm(), f.form);
    ASSERT_NE(bar->FloaterForm(), nullptr);
    EXPECT_EQ(bar->FloaterForm()->HostForm, f.form);
    EXPECT_EQ(TCustomToolWindow::FloatingWindows(), (std::vector<TCustomToolWindow*>{bar}));
    EXPECT_EQ(bar->ClientWidth(), 204);
    EXPECT_EQ(bar->ClientHeight(), 25);
    EXPECT_EQ(f.top->Height(), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"changing", "changing-ex none", "recreating", "changing-hidden none hidden",
                                             "move", "recreated", "changed"}));

    // Dragged by its caption onto the top dock, it docks again.
    log.clear();
    Drag(bar, CaptionPoint(), {ScreenRect(f.top).Left + 20, ScreenRect(f.top).Top});
    EXPECT_EQ(bar->DockedTo(), f.top);
    EXPECT_TRUE(TCustomToolWindow::FloatingWindows().empty());
    EXPECT_EQ(bar->FloaterForm(), nullptr);
    EXPECT_FALSE(bar->isWindow());
    EXPECT_EQ(bar->Width(), 209);
    EXPECT_EQ(log.front(), "changing");
    EXPECT_EQ(log.back(), "changed");
}

TEST_F(ToolWindowTest, CtrlFloatsOverADockAndEscapeLeavesTheWindowWhereItWas) {
    TPoint h = HandleOf(bar);
    Press(bar, h);
    MoveTo(bar, {h.x + 40, h.y});
    EXPECT_EQ(bar->DragTarget(), f.top);
    Key(bar, QEvent::KeyPress, Qt::Key_Control);
    EXPECT_EQ(bar->DragTarget(), nullptr) << "Ctrl down: no dock takes it";
    EXPECT_EQ(bar->DragOutlineThickness(), 4);
    Key(bar, QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(bar->DragTarget(), f.top);
    EXPECT_EQ(bar->DragOutlineThickness(), 1);
    Key(bar, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_FALSE(bar->Dragging());
    EXPECT_EQ(bar->DockedTo(), f.top);
    EXPECT_EQ(bar->DockPos(), 0);
    Release(bar, {h.x + 40, h.y});
    EXPECT_EQ(bar->DockPos(), 0) << "the release after a cancel does nothing";

    // Ctrl held from the press: released over the dock, it floats.
    DragHandleTo({h.x + 40, h.y}, ssCtrl);
    EXPECT_TRUE(bar->Floating());
}

TEST_F(ToolWindowTest, ReleasedBeyondTheScreenItFloatsWithItsCaptionReachable) {
    TRect area = plat::WorkAreaOfPoint({0, 0});
    DragHandleTo({area.Right + 5000, area.Bottom + 5000});
    ASSERT_TRUE(bar->Floating());
    TRect r = ScreenRect(bar);
    TRect common;
    ASSERT_TRUE(IntersectRect(common, r, area));
    // At least 4 pixels of the caption strip lie on the work area.
    int frame = bar->FloatingFrameWidth();
    EXPECT_GE(area.Right - (r.Left + frame), 4);
    EXPECT_GE(area.Bottom - (r.Top + frame), 4);
    // Beyond the top-left: the top never climbs more than a few pixels over the area.
    DragHandleTo({area.Left - 3000, area.Top - 3000});
    r = ScreenRect(bar);
    EXPECT_GE(r.Top + frame + bar->FloatingCaptionHeight(), area.Top + 4);
    EXPECT_GE(r.Right, area.Left + 4);
}

TEST_F(ToolWindowTest, DoubleClicksFloatAndDockAndNeedADefaultDockToDock) {
    FloatIt();
    TPoint floatAt = bar->FloatPos();
    ASSERT_TRUE(bar->Floating());
    // No default dock: a floating bar stays floating where it is.
    DoubleClick(bar, CaptionPoint());
    EXPECT_TRUE(bar->Floating());
    EXPECT_EQ(bar->FloatPos(), floatAt);
    // With one: docked at the start of row 0, before the bar already there.
    TDockToolbar* other = f.MakeToolbar("Other", {2}, f.top, 0);
    bar->SetDefaultDock(f.top);
    DoubleClick(bar, CaptionPoint());
    EXPECT_EQ(bar->DockedTo(), f.top);
    EXPECT_EQ(bar->DockRow(), 0);
    EXPECT_EQ(bar->DockPos(), 0);
    EXPECT_EQ(other->DockPos(), 209);
    // Double-clicking the docked bar floats it at its last floating place.
    DoubleClick(bar, HandleOf(bar));
    EXPECT_TRUE(bar->Floating());
    EXPECT_EQ(ScreenRect(bar).Left, floatAt.x);
    EXPECT_EQ(ScreenRect(bar).Top, floatAt.y);
    // A default dock that goes away is forgotten.
    delete other;
    delete f.top;
    f.top = nullptr;
    EXPECT_EQ(bar->DefaultDock(), nullptr);
    DoubleClick(bar, CaptionPoint());
    EXPECT_TRUE(bar->Floating());
}

TEST_F(ToolWindowTest, ADockThatDoesNotAllowDraggingHoldsItsBars) {
    f.top->SetAllowDrag(false);
    Press(bar, {ScreenRect(bar).Left + 3, ScreenRect(bar).Top + 10});
    EXPECT_FALSE(bar->Dragging());
    Release(bar, {ScreenRect(bar).Left + 3, ScreenRect(bar).Top + 10});
    DoubleClick(bar, {ScreenRect(bar).Left + 3, ScreenRect(bar).Top + 10});
    EXPECT_EQ(bar->DockedTo(), f.top);
    // Nor does a dock whose position the bar is not dockable to take it.
    f.top->SetAllowDrag(true);
    bar->SetDockableTo(DockSet(dpTop));
    TRect left = ScreenRect(f.left);
    DragHandleTo({left.Left + 1, left.Top + 150});
    EXPECT_TRUE(bar->Floating());
    // A dock can refuse a bar while it is dragged over it.
    bar->SetDockableTo(kAllDocks);
    f.left->OnRequestDock = [](TObject*, TCustomToolWindow*, bool& accept) { accept = false; };
    Drag(bar, CaptionPoint(), {left.Left + 1, left.Top + 150});
    EXPECT_TRUE(bar->Floating());
}

TEST_F(ToolWindowTest, AFullSizeBarDroppedIntoAFullRowGetsARowOfItsOwn) {
    TDockToolbar* wide = f.MakeToolbar("Wide", {2}, f.left);
    wide->SetFullSize(true);
    TRect top = ScreenRect(f.top);
    Drag(wide, {ScreenRect(wide).Left + 13, ScreenRect(wide).Top + 6}, {top.Left + 300, top.Top + 14});
    ASSERT_EQ(wide->DockedTo(), f.top);
    EXPECT_EQ(bar->DockRow(), 0);
    EXPECT_EQ(wide->DockRow(), 1);
    EXPECT_EQ(wide->DockPos(), 0);
    EXPECT_EQ(wide->Width(), f.top->ClientWidth());
}

TEST_F(ToolWindowTest, FloatingWindowsShowOnlyWithTheirFormAndWhileTheApplicationIsActive) {
    FloatIt();
    ASSERT_TRUE(bar->isVisible());
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(bar->isVisible()) << "another application is active";
    QApplication::setActiveWindow(f.form);
    EXPECT_TRUE(bar->isVisible());

    // Minimising the form hides it; restoring shows it again, in the normal
    // state even when a window manager iconified it along with the form.
    bar->setWindowState(Qt::WindowMinimized);
    f.form->showMinimized();
    QApplication::processEvents();
    EXPECT_FALSE(bar->isVisible());
    f.form->showNormal();
    QApplication::processEvents();
    QApplication::setActiveWindow(f.form);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->isMinimized());
    // Iconified on its own while its form is shown: shown again at the next refresh.
    bar->setWindowState(Qt::WindowMinimized);
    bar->RefreshShown();
    EXPECT_TRUE(bar->isVisible());
    EXPECT_FALSE(bar->isMinimized());

    f.form->Hide();
    EXPECT_FALSE(bar->isVisible());
    f.form->Show();
    QApplication::setActiveWindow(f.form);
    EXPECT_TRUE(bar->isVisible());

    // Without HideWhenInactive it stays, its caption drawn inactive.
    bar->SetHideWhenInactive(false);
    QApplication::setActiveWindow(nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_TRUE(bar->DrawInactive());
    QImage img = bar->grab().toImage();
    EXPECT_EQ(testwin::Pixel(img, 20, 6), testwin::Px(clInactiveCaption));
    QApplication::setActiveWindow(f.form);
    EXPECT_FALSE(bar->DrawInactive());
    img = bar->grab().toImage();
    EXPECT_EQ(testwin::Pixel(img, 20, 6), testwin::Px(clActiveCaption));

    // Hidden by code, shown by code.
    bar->Hide();
    EXPECT_FALSE(bar->isVisible());
    bar->Show();
    EXPECT_TRUE(bar->isVisible());
}

TEST_F(ToolWindowTest, DockingOneFloatingWindowLeavesTheOthersShown) {
    FloatIt();
    TDockToolbar* other = f.MakeToolbar("Other", {2}, f.top, 300);
    Drag(other, HandleOf(other), {300, 450});
    ASSERT_TRUE(other->Floating());
    ASSERT_TRUE(other->isVisible());
    EXPECT_TRUE(bar->windowFlags() & Qt::WindowDoesNotAcceptFocus) << "a click on it leaves the form active";
    EXPECT_EQ(bar->windowTitle(), "StandardToolbar");
    // Even a floating window that was the active one takes no activation
    // with it when it docks: the toolkit then has no active window, and the
    // other floating window stays.
    QApplication::setActiveWindow(bar);
    bar->SetDefaultDock(f.top);
    DoubleClick(bar, {ScreenRect(bar).Left + 50, ScreenRect(bar).Top + 8});
    ASSERT_EQ(bar->DockedTo(), f.top);
    QApplication::setActiveWindow(nullptr);
    EXPECT_TRUE(plat::ApplicationActive());
    EXPECT_TRUE(other->isVisible());
    // Floated again, it shows at once.
    FloatIt();
    EXPECT_TRUE(bar->isVisible());
    QApplication::setActiveWindow(f.form);
}

TEST_F(ToolWindowTest, TheCloseButtonHidesOnAReleaseOverItAndEscapeChangesNothing) {
    FloatIt();
    int closes = 0;
    bar->OnClose = [&](TObject*) { ++closes; };
    TRect r = ScreenRect(bar);
    TPoint button{r.Right - 10, r.Top + 10};
    Press(bar, button);
    EXPECT_TRUE(bar->ClosePressed());
    MoveTo(bar, {r.Left + 20, r.Top + 30});
    EXPECT_FALSE(bar->ClosePressed()) << "drawn up while the cursor is off it";
    MoveTo(bar, button);
    EXPECT_TRUE(bar->ClosePressed());
    Key(bar, QEvent::KeyPress, Qt::Key_Escape);
    Key(bar, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_TRUE(bar->ClosePressed()) << "Escape is ignored while the button is held";
    EXPECT_TRUE(plat::MouseCapture::Active());
    // Released off the button: nothing.
    Release(bar, {r.Left + 20, r.Top + 30});
    EXPECT_FALSE(bar->ClosePressed());
    EXPECT_FALSE(plat::MouseCapture::Active());
    EXPECT_TRUE(bar->isVisible());
    // Released over it: hidden, and told.
    Press(bar, button);
    Release(bar, button);
    EXPECT_FALSE(bar->isVisible());
    EXPECT_FALSE(bar->Visible());
    EXPECT_EQ(closes, 1);
}

TEST_F(ToolWindowTest, DraggingAFloatingEdgeWrapsTheRows) {
    FloatIt();
    TRect r = ScreenRect(bar);
    TPoint edge{r.Right - 2, r.Top + 30};
    // A few pixels in: unchanged; Escape: unchanged.
    Press(bar, edge);
    ASSERT_TRUE(bar->Resizing());
    MoveTo(bar, {edge.x - 8, edge.y});
    EXPECT_EQ(bar->DragOutlineRect(), r);
    MoveTo(bar, {edge.x - 40, edge.y});
    EXPECT_LT(bar->DragOutlineRect().Width(), r.Width());
    Key(bar, QEvent::KeyPress, Qt::Key_Escape);
    EXPECT_FALSE(bar->Resizing());
    EXPECT_EQ(ScreenRect(bar), r);
    EXPECT_EQ(bar->FloatRightX, 0);

    Press(bar, edge);
    MoveTo(bar, {edge.x - 40, edge.y});
    TRect outline = bar->DragOutlineRect();
    Release(bar, {edge.x - 40, edge.y});
    EXPECT_EQ(ScreenRect(bar), outline) << "the window takes the size the outline showed";
    EXPECT_EQ(bar->FloatRightX, bar->ClientWidth());
    ASSERT_EQ(bar->SeparatorLines().size(), 1u) << "three groups in two rows";
    EXPECT_EQ(bar->Controls(3)->Width(), 0) << "the separator ending the first row has no width";
    // The line pair between the rows.
    QImage img = testwin::ClientPicture(*bar);
    int y = bar->SeparatorLines()[0].y;
    EXPECT_EQ(testwin::Pixel(img, 10, y - 4), testwin::Px(clBtnShadow));
    EXPECT_EQ(testwin::Pixel(img, 10, y - 3), testwin::Px(clBtnHighlight));

    // Out past the widest: one row again.
    r = ScreenRect(bar);
    Press(bar, {r.Right - 2, r.Top + 30});
    MoveTo(bar, {r.Right + 300, r.Top + 30});
    Release(bar, {r.Right + 300, r.Top + 30});
    EXPECT_EQ(bar->FloatRightX, 0);
    EXPECT_EQ(bar->ClientWidth(), 204);
}

TEST_F(ToolWindowTest, ClosingAFloatingWindowClosesItsFormAndFormsThatGoLeaveItWhole) {
    FloatIt();
    QCloseEvent close;
    QApplication::sendEvent(bar, &close);
    EXPECT_FALSE(f.form->Visible()) << "Alt+F4 in the tool window closes its form";
    EXPECT_FALSE(bar->isVisible());
    f.form->Show();

    // A bar that belongs to no form outlives the form it floats over.
    auto* loose = new TDockToolbar(nullptr);
    loose->SetName("Loose");
    auto* b = new TToolbarButton(loose);
    b->SetParent(loose);
    loose->SetDockedTo(f.top);
    loose->SetParent(f.form);
    ASSERT_TRUE(loose->Floating());
    delete f.form;
    f.form = nullptr;
    EXPECT_EQ(loose->Parent(), nullptr);
    EXPECT_FALSE(loose->Floating());
    EXPECT_FALSE(loose->isVisible());
    EXPECT_EQ(TCustomToolWindow::FloatingWindows().size(), 0u) << "the form's own bar went with it";
    delete loose;
}

// What the main window does when its meter bars move: in OnDockChangingHidden
// it turns the meters for the new dock and holds the leaving dock's
// arrangement; in OnDockChanged it lets that dock arrange once.
TEST(ToolWindowUse, ChildrenResizedWhileHiddenAreLaidOutForTheNewPlace) {
    DockForm f;
    TDockToolbar* meters = f.MakeToolbar("Meters", {}, nullptr);
    std::vector<TControl*> items;
    for (int i = 0; i < 3; ++i) {
        auto* m = new TPanel(f.form);
        m->SetBounds(0, 0, 77, 22);
        m->SetParent(meters);
        items.push_back(m);
    }
    TDock* leaving = nullptr;
    int arranged = 0;
    meters->OnDockChangingHidden = [&](TObject*, TDock* to) {
        leaving = meters->DockedTo();
        if (leaving) leaving->BeginArrange();
        bool across = to == f.top || to == f.bottom;
        for (TControl* m : items) m->SetBounds(0, 0, across ? 77 : 22, across ? 22 : 77);
    };
    meters->OnDockChanged = [&](TObject*) {
        if (leaving) leaving->EndArrange();
        leaving = nullptr;
        ++arranged;
    };
    meters->SetDockedTo(f.top);
    EXPECT_EQ(meters->ClientWidth(), 3 * 77);
    TDockToolbar* standard = f.Standard(f.top, 300);
    TRect left = ScreenRect(f.left);
    Drag(meters, HandleOf(meters), {left.Left + 1, left.Top + 200});
    ASSERT_EQ(meters->DockedTo(), f.left);
    EXPECT_EQ(meters->ClientWidth(), 22);
    EXPECT_EQ(meters->ClientHeight(), 3 * 77);
    EXPECT_EQ(items[1]->BoundsRect(), Bounds(0, 77, 22, 77));
    EXPECT_EQ(f.left->Width(), 26);
    EXPECT_EQ(standard->DockPos(), 300) << "the top dock arranged once, the standard bar kept its place";
    EXPECT_EQ(f.top->BarList().size(), 1u);
    EXPECT_EQ(arranged, 2);
    // Floating, they stay turned for the side; the floating layout lays them in a row.
    Drag(meters, {ScreenRect(meters).Left + 11, ScreenRect(meters).Top + 6}, {400, 400});
    ASSERT_TRUE(meters->Floating());
    EXPECT_EQ(meters->ClientWidth(), 4 + 3 * 22 + 4);
    EXPECT_EQ(meters->ClientHeight(), 2 + 77 + 1);

    // A press on a separator moves its toolbar.
    TControl* sep = standard->Controls(3);
    TPoint at = sep->ClientToScreen({2, 5});
    Press(static_cast<TToolbarSep*>(sep), at);
    EXPECT_TRUE(standard->Dragging());
    Release(standard, {at.x + 30, at.y});
    EXPECT_EQ(standard->DockPos(), 330);
}

TEST(ToolWindowUse, AfterLoadingTheChildrenTakeTheOrderOfTheirPlaces) {
    DockForm f;
    f.form->BeginLoading();
    auto* bar = new TDockToolbar(f.form);
    bar->SetName("Bar");
    TToolbarButton* made[3];
    for (int i = 0; i < 3; ++i) {
        made[i] = new TToolbarButton(f.form);
        made[i]->SetParent(bar);
    }
    // As a form resource would place them: the last made first.
    made[2]->SetLeft(0);
    made[0]->SetLeft(23);
    made[1]->SetLeft(46);
    bar->SetDockedTo(f.top);
    f.form->EndLoading();
    EXPECT_EQ(bar->ChildOrder(), (std::vector<TControl*>{made[2], made[0], made[1]}));
    EXPECT_EQ(made[2]->Left(), 0);
    EXPECT_EQ(made[1]->Left(), 46);
    EXPECT_EQ(bar->Width(), 3 * 23 + 13);
}
