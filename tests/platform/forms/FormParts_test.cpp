/*
 * Drives form parts through direct calls and Qt events, then checks sizes, focus and the order in
 * which handlers run. A test builds a TForm, passes it to its controls as their owner, sets them
 * up and deletes the form at the end. The handlers are lambdas over the test's locals, so what
 * they count is read straight after the call that raises them. Two pieces of state are not tied to
 * a form: the handler on Screen() and the pending mouse-up discard, which is set and read through
 * free functions.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

#include "platform/forms/Buttons.h"
#include "platform/forms/Image.h"
#include "platform/forms/Labels.h"
#include "platform/forms/MainMenu.h"
#include "platform/forms/Memo.h"
#include "platform/forms/MouseUpFilter.h"
#include "platform/forms/StatusBar.h"
#include "tests/platform/forms/TestWindows.h"

namespace {

// Makes an item without an owner and adds it to parent. When clicks is given, OnClick counts
// through that pointer, so the counter has to live as long as the item can be clicked.
TMenuItem* Item(TMenuItem& parent, const std::string& caption, int* clicks = nullptr) {
    auto* i = new TMenuItem(nullptr);
    i->SetCaption(caption);
    if (clicks) i->OnClick = [clicks](TObject*) { ++*clicks; };
    parent.Add(i);
    return i;
}

}  // namespace

TEST(MainMenuTest, TheBarShowsVisibleTopItemsAboveTheClientAreaAndShortcutsRunEnabledItems) {
    auto* f = new TForm(nullptr);
    f->SetBounds(0, 0, 300, 200);
    auto* menu = new TMainMenu(f);
    int opened = 0, ran = 0;
    TMenuItem* file = Item(menu->Items(), "&File", &opened);
    TMenuItem* open = Item(*file, "&Open", &ran);
    open->SetShortCut("Ctrl+O");
    TMenuItem* hidden = Item(menu->Items(), "Hidden");
    hidden->SetVisible(false);
    TMenuItem* inHidden = Item(*hidden, "X", &ran);
    inHidden->SetShortCut("F5");
    // The panel stands at 0,0 before the menu is set, so finding it at the bar's height later
    // shows that SetMenu moves children that are already there.
    auto* child = new TPanel(f);
    child->SetParent(f);
    child->SetBounds(0, 0, 10, 10);

    f->SetMenu(menu);
    ASSERT_TRUE(menu->Bar());
    // File and Hidden are both top items, but Hidden is not visible, which leaves one action.
    EXPECT_EQ(menu->Bar()->actions().size(), 1);
    EXPECT_GT(menu->BarHeight(), 0);
    EXPECT_EQ(f->ClientHeight(), 200 - menu->BarHeight());
    EXPECT_EQ(child->geometry().top(), menu->BarHeight()) << "children sit below the bar";

    // The key text is matched without regard to case: "ctrl+o" finds the item set up with
    // "Ctrl+O".
    EXPECT_TRUE(menu->PerformShortCut("ctrl+o"));
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(opened, 1) << "the menu that holds the item hears of the key first";
    open->SetEnabled(false);
    EXPECT_FALSE(menu->PerformShortCut("Ctrl+O"));
    EXPECT_FALSE(menu->PerformShortCut("F5")) << "an item in a hidden menu is out of reach";
    EXPECT_EQ(ran, 1);
    // The menu's handler sets the item's state before the key is weighed.
    file->OnClick = [&](TObject*) { open->SetEnabled(true); };
    EXPECT_TRUE(menu->PerformShortCut("Ctrl+O"));
    EXPECT_EQ(ran, 2);
    file->OnClick = [&](TObject*) { ++opened; };
    // The shortcut calls above have already run the counting handler, so the count starts again
    // for the drop-down.
    opened = 0;
    open->SetEnabled(false);

    // Opening a drop-down runs its item's OnClick first, then lists the items.
    QMenu* drop = menu->Bar()->actions()[0]->menu();
    ASSERT_TRUE(drop);
    Q_EMIT drop->aboutToShow();
    EXPECT_EQ(opened, 1);
    ASSERT_EQ(drop->actions().size(), 1);
    // The shortcut follows the caption after a tab, which a Qt menu shows as a separate column.
    EXPECT_EQ(drop->actions()[0]->text(), "&Open\tCtrl+O");
    EXPECT_FALSE(drop->actions()[0]->isEnabled());

    f->SetMenu(nullptr);
    EXPECT_EQ(f->ClientHeight(), 200);
    delete f;
}

TEST(StatusBarTest, PanelsSitSideBySideAndTheOwnerDrawsItsPanel) {
    auto* f = testwin::MakeActiveForm(400, 100);
    auto* bar = new TStatusBar(f);
    bar->SetParent(f);
    bar->SetHeight(21);
    TStatusPanel& load = bar->AddPanel();
    load.SetWidth(110);
    load.SetStyle(psOwnerDraw);
    bar->AddPanel().SetWidth(500);
    EXPECT_EQ(bar->Align(), alBottom);
    EXPECT_EQ(bar->Top(), 100 - 21);
    // Panel 0 is 110 wide and its rect ends at 110 - 1 = 109. The next rect starts at 113: the
    // 110, a gap of 2, and the same 1 pixel edge that puts the first rect at 1. The bottom is 21 -
    // 1 = 20.
    EXPECT_EQ(bar->PanelRect(0), (TRect{1, 3, 109, 20}));
    EXPECT_EQ(bar->PanelRect(1).Left, 113);
    // A width of 500 would run past the bar's 400, so the rect ends at 400 - 1 = 399.
    EXPECT_EQ(bar->PanelRect(1).Right, 399) << "the last panel reaches the right edge";
    std::vector<TRect> drawn;
    bar->OnDrawPanel = [&](TStatusBar*, TStatusPanel* p, const TRect& r) {
        EXPECT_EQ(p, &load);
        drawn.push_back(r);
    };
    bar->Repaint();
    // Runs any paint still queued, so that drawn is filled before it is read. The panel may be
    // drawn more than once, hence the look at the last rect.
    QApplication::processEvents();
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(drawn.back(), bar->PanelRect(0));
    delete f;
}

TEST(MemoLabelImageTest, LinesAutoSizeAndAPressThatMovesTheFocusKeepsItThere) {
    auto* f = testwin::MakeActiveForm(300, 200);
    auto* memo = new TMemo(f);
    memo->SetParent(f);
    memo->SetBounds(0, 0, 200, 60);
    memo->SetLines({"one", "", "three"});
    EXPECT_EQ(memo->Lines(), (std::vector<std::string>{"one", "", "three"}));
    auto* button = new TButton(f);
    button->SetParent(f);
    button->SetBounds(0, 100, 75, 25);
    // The focus moves away while the press is still being handled; the memo must not take it back
    // when the handler returns.
    memo->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { button->SetFocus(); };
    QPoint at(5, 5);
    // A QPlainTextEdit gets its mouse events on its viewport, so the press is sent there and not
    // to the editor.
    QMouseEvent press(QEvent::MouseButtonPress, at, memo->Editor()->viewport()->mapToGlobal(at), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(memo->Editor()->viewport(), &press);
    EXPECT_TRUE(button->Focused());
    EXPECT_FALSE(memo->Focused());

    auto* label = new TLabel(f);
    label->SetParent(f);
    label->SetCaption("Version 0.8b2 ");
    EXPECT_GT(label->Width(), 40);
    EXPECT_GT(label->Height(), 8);
    auto* image = new TImage(f);
    image->SetParent(f);
    // AutoSize is on before there is a picture, so SetPicture itself has to resize the control.
    image->SetAutoSize(true);
    QImage pic(16, 12, QImage::Format_RGB32);
    pic.fill(Qt::red);
    image->SetPicture(pic);
    EXPECT_EQ(image->Width(), 16);
    EXPECT_EQ(image->Height(), 12);
    delete f;
}

TEST(FormStateTest, WindowStateAndTheNormalPlaceAndFocusChanges) {
    auto* f = new TForm(nullptr);
    f->SetBounds(20, 30, 300, 200);
    EXPECT_EQ(f->WindowState(), wsNormal);
    EXPECT_EQ(f->NormalBounds(), Bounds(20, 30, 300, 200));
    f->SetWindowState(wsMaximized);
    EXPECT_EQ(f->WindowState(), wsMaximized);
    EXPECT_EQ(f->NormalBounds(), Bounds(20, 30, 300, 200)) << "the normal place is kept while maximized";
    f->SetWindowState(wsNormal);
    delete f;

    int changes = 0;
    // Screen() outlives this test while the handler counts in a local, so the handler is taken off
    // again before the test returns.
    Screen().OnActiveControlChange = [&](TObject*) { ++changes; };
    auto* g = testwin::MakeActiveForm();
    auto* a = new TButton(g);
    a->SetParent(g);
    auto* b = new TButton(g);
    b->SetParent(g);
    a->SetFocus();
    b->SetFocus();
    EXPECT_GE(changes, 2);
    Screen().OnActiveControlChange = nullptr;
    delete g;
}

TEST(MouseUpFilterTest, OneStrayReleaseIsDroppedButNotAClickThatStartsAfresh) {
    auto* f = testwin::MakeActiveForm(100, 100);
    int ups = 0, downs = 0;
    f->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    f->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    plat::DiscardPendingMouseUp();
    EXPECT_TRUE(plat::DiscardingMouseUp());
    // The first release uses up the discard and never reaches OnMouseUp; the second arrives as
    // usual, which makes ups 1.
    f->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 5, 5);  // the dialog's leftover
    f->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 5, 5);
    EXPECT_EQ(ups, 1) << "only one is dropped";
    EXPECT_FALSE(plat::DiscardingMouseUp());

    plat::DiscardPendingMouseUp();
    // A press ends the pending discard, so the release that belongs to it is delivered and ups
    // goes from 1 to 2.
    f->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 5, 5);
    f->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 5, 5);
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(ups, 2) << "a whole click goes through";
    delete f;
}
