/*
 * Checks the behaviour that controls share: mouse and key handlers and their order, focus,
 * alignment, inherited colour and font, ownership and placement. Tests build controls on an active
 * form, send them simulated input, and compare a log of the handlers or the resulting bounds with
 * the expected ones. A control that records its own virtual handlers serves where the order inside
 * the control matters; the other tests log through events. The last test sends its clicks and keys
 * the way the window system does, because the toolkit's own focus rules are part of what it
 * checks.
 */
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "platform/forms/ComboBox.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Memo.h"
#include "platform/forms/Menus.h"
#include "platform/forms/StdCtrls.h"
#include "platform/seams/layout.h"
#include "tests/platform/forms/TestWindows.h"

using testwin::MakeActiveForm;

namespace {
// A control that logs its handlers in order.
class Probe : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    // Entries are written before the base class is called, so they give the order in which the
    // handlers are entered, ahead of the events those raise.
    std::vector<std::string> log;
    bool captureInMove = false;
    TShiftState keysInMove;

protected:
    void MouseDown(TMouseButton b, TShiftState s, int x, int y) override {
        log.push_back("down" + std::string(s.Contains(ssDouble) ? "+double" : "") + " " + std::to_string(x) + "," +
                      std::to_string(y));
        TCustomControl::MouseDown(b, s, x, y);
    }
    void MouseMove(TShiftState s, int x, int y) override {
        // Capture and keys are sampled while the handler runs, because a test looking after the
        // call would see only what is left by then.
        captureInMove = MouseCapture();
        keysInMove = plat::KeyShift();
        TCustomControl::MouseMove(s, x, y);
    }
    void MouseUp(TMouseButton b, TShiftState s, int x, int y) override {
        log.push_back("up");
        TCustomControl::MouseUp(b, s, x, y);
    }
    void Click() override {
        log.push_back("click");
        TCustomControl::Click();
    }
    void DblClick() override {
        log.push_back("dblclick");
        TCustomControl::DblClick();
    }
};

struct ControlsTest : ::testing::Test {
    TForm* form = MakeActiveForm();
    void TearDown() override { delete form; }
    // The size matters to callers: mouse positions are relative to the probe, so with the default
    // width of 50 an x of 80 is outside it.
    Probe* NewProbe(int x = 10, int y = 10, int w = 50, int h = 40) {
        auto* p = new Probe(form);
        p->SetParent(form);
        p->SetBounds(x, y, w, h);
        return p;
    }
};
}  // namespace

TEST_F(ControlsTest, ClickComesAfterTheReleaseAndOnlyInside) {
    Probe* p = NewProbe();
    int clicks = 0;
    p->OnClick = [&](TObject* s) {
        // The sender is compared as a TObject pointer, the type in which the event passes it on.
        EXPECT_EQ(s, static_cast<TObject*>(p));
        ++clicks;
    };
    p->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 5, 6);
    p->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 5, 6);
    EXPECT_EQ(p->log, (std::vector<std::string>{"down 5,6", "up", "click"}));
    p->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 5, 6);
    p->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 80, 6);  // released outside
    p->SimulateMouse(QEvent::MouseButtonPress, mbRight, 0, 5, 6);
    p->SimulateMouse(QEvent::MouseButtonRelease, mbRight, 0, 5, 6);  // right: no click
    EXPECT_EQ(clicks, 1);
}

TEST_F(ControlsTest, DoubleClickRunsDownUpDoubleDownUp) {
    Probe* p = NewProbe();
    p->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 1, 1);
    p->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 1, 1);
    // The toolkit sends the double click in place of a second press. The control answers with
    // DblClick first, then a MouseDown that carries ssDouble, and the release after it raises no
    // second click.
    p->SimulateMouse(QEvent::MouseButtonDblClick, mbLeft, 0, 1, 1);
    p->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 1, 1);
    EXPECT_EQ(p->log, (std::vector<std::string>{"down 1,1", "up", "click", "dblclick", "down+double 1,1", "up"}));
}

TEST_F(ControlsTest, CaptureIsHeldFromPressToReleaseAndKeysComeFromTheEvent) {
    Probe* p = NewProbe();
    // A move without a press before it, so nothing may be captured yet.
    p->SimulateMouse(QEvent::MouseMove, mbLeft, 0, 3, 3);
    EXPECT_FALSE(p->captureInMove);
    p->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 3, 3);
    EXPECT_EQ(plat::CaptureControl(), p);
    // The position is above the control, which a drag may reach while capture lasts. Ctrl comes
    // only from this event's shift state, and the next move without it must clear it again.
    p->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft | ssCtrl, 3, -20);
    EXPECT_TRUE(p->captureInMove);
    EXPECT_TRUE(p->keysInMove.Contains(ssCtrl));
    p->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 3, -21);
    EXPECT_FALSE(p->keysInMove.Contains(ssCtrl));
    p->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 3, 3);
    EXPECT_EQ(plat::CaptureControl(), nullptr);
    {
        // Sets the key state for this block alone: Shift reads as down, and Ctrl, which is not
        // named, as up.
        plat::ScopedKeyState shift(ssShift);
        EXPECT_TRUE(plat::IsKeyDown(VK_SHIFT));
        EXPECT_FALSE(plat::IsKeyDown(VK_CONTROL));
    }
    // Takes one flag out and keeps the others. Capture on a press depends on that flag, so the
    // next press must leave none.
    p->SetControlStyle(p->ControlStyle() & ~csCaptureMouse);
    p->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 3, 3);
    EXPECT_EQ(plat::CaptureControl(), nullptr);
    p->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 3, 3);
}

TEST_F(ControlsTest, SettersRaiseNoEvents) {
    Probe* p = NewProbe();
    int events = 0;
    p->OnClick = [&](TObject*) { ++events; };
    p->OnResize = [&](TObject*) { ++events; };
    p->SetCaption("x");
    p->SetColor(clRed);
    // Each state is switched and then switched back, so both directions are covered and the probe
    // ends as it began.
    p->SetEnabled(false);
    p->SetEnabled(true);
    p->SetVisible(false);
    p->SetVisible(true);
    p->Font().SetHeight(-14);
    p->SetHint("hint");
    EXPECT_EQ(events, 0);
    // The width goes from 50 to 60, which raises OnResize once. The call after it keeps that size
    // and only moves.
    p->SetBounds(10, 10, 60, 40);  // a new size is a resize
    EXPECT_EQ(events, 1);
    p->SetBounds(20, 20, 60, 40);  // moving is not
    EXPECT_EQ(events, 1);
}

TEST_F(ControlsTest, EditRaisesOnChangeForEveryChangeOfTheText) {
    auto* e = new TEdit(form);
    e->SetParent(form);
    int changes = 0;
    e->OnChange = [&](TObject*) { ++changes; };
    // Unlike a check box or a combo box, an edit reports a change made from code too, provided
    // that the text really differs.
    e->SetText("12");
    EXPECT_EQ(changes, 1);
    e->SetText("12");
    EXPECT_EQ(changes, 1) << "the same text is no change";
    // The typed 3 lands behind the 12 that was set, so setting the text has left the cursor at its
    // end.
    testwin::SendKey(e->LineEdit(), Qt::Key_3, Qt::NoModifier, "3");
    EXPECT_EQ(e->Text(), "123");
    EXPECT_EQ(changes, 2);
}

TEST_F(ControlsTest, EditKeysGoThroughKeyDownAndKeyPressFirst) {
    auto* e = new TEdit(form);
    e->SetParent(form);
    std::vector<int> downs;
    // The key comes by reference, and a handler that sets it to 0 swallows it. Letters arrive as
    // their capitals, so a typed x is logged as 'X'.
    e->OnKeyDown = [&](TObject*, std::uint16_t& k, TShiftState) {
        downs.push_back(k);
        if (k == VK_UP) k = 0;
    };
    // The character can be dropped or replaced before the edit sees it: x disappears and a becomes
    // b, so x, a, 1 leaves "b1". All keys are still in downs, as OnKeyDown comes earlier.
    e->OnKeyPress = [&](TObject*, char& c) {
        if (c == 'x') c = 0;
        if (c == 'a') c = 'b';
    };
    testwin::SendKey(e->LineEdit(), Qt::Key_Up);
    testwin::SendKey(e->LineEdit(), Qt::Key_X, Qt::NoModifier, "x");
    testwin::SendKey(e->LineEdit(), Qt::Key_A, Qt::NoModifier, "a");
    testwin::SendKey(e->LineEdit(), Qt::Key_1, Qt::NoModifier, "1");
    EXPECT_EQ(e->Text(), "b1");
    EXPECT_EQ(downs, (std::vector<int>{VK_UP, 'X', 'A', '1'}));
    char got = 0;
    e->OnKeyPress = [&](TObject*, char& c) { got = c; };
    // C is the third letter, so Ctrl with it arrives as character 3, not as 'c'.
    testwin::SendKey(e->LineEdit(), Qt::Key_C, Qt::ControlModifier, "c");
    EXPECT_EQ(got, 3) << "Ctrl with a letter is its control character";
}

TEST_F(ControlsTest, AlignPlacesTopBottomLeftRightThenClient) {
    auto make = [&](TAlign a, int l, int t, int w, int h) {
        auto* c = new TCustomControl(form);
        c->SetParent(form);
        // Bounds come before the alignment, because the top given here later decides the order
        // among controls aligned to the top.
        c->SetBounds(l, t, w, h);
        c->SetAlign(a);
        return c;
    };
    form->SetBounds(0, 0, 400, 300);
    form->DisableAlign();  // as a form is built: placed first, aligned once
    // Made first but with a top of 50, so it must end below the one made second with a top of 10.
    // The order of creation does not count.
    auto* top2 = make(alTop, 0, 50, 10, 20);
    auto* top1 = make(alTop, 0, 10, 10, 30);
    auto* bottom = make(alBottom, 0, 0, 10, 25);
    auto* left = make(alLeft, 0, 0, 40, 10);
    auto* right = make(alRight, 0, 0, 60, 10);
    auto* client = make(alClient, 0, 0, 1, 1);
    form->EnableAlign();
    EXPECT_EQ(top1->BoundsRect(), Bounds(0, 0, 400, 30)) << "kept in the order of their tops";
    EXPECT_EQ(top2->BoundsRect(), Bounds(0, 30, 400, 20));
    // The full-width rows are taken off first: 300 - 25 puts the bottom one at 275, and between 50
    // and 275 are 225 pixels for the sides. The client gets what they leave, 400 - 40 - 60 = 300
    // wide.
    EXPECT_EQ(bottom->BoundsRect(), Bounds(0, 275, 400, 25));
    EXPECT_EQ(left->BoundsRect(), Bounds(0, 50, 40, 225));
    EXPECT_EQ(right->BoundsRect(), Bounds(340, 50, 60, 225));
    EXPECT_EQ(client->BoundsRect(), Bounds(40, 50, 300, 225));
    top1->Hide();
    EXPECT_EQ(top2->Top(), 0) << "hidden controls take no room";
    // Growing the form aligns again. Left and right keep their widths, so the client takes all the
    // gain: 500 - 100 = 400.
    form->SetBounds(0, 0, 500, 300);
    EXPECT_EQ(client->Width(), 400);
}

TEST_F(ControlsTest, LoadingStateAndLoadedOrder) {
    // Logs its own loading state from within Loaded, and also that of a sibling, which shows how
    // far the owner has come at that moment.
    struct Part : TComponent {
        std::vector<std::string>* log;
        std::string name;
        Part(TComponent* o, std::vector<std::string>* l, std::string n) : TComponent(o), log(l), name(std::move(n)) {}
        Part* other = nullptr;
        void Loaded() override {
            log->push_back(name + (IsLoading() ? " loading" : ""));
            if (other) log->push_back(other->name + (other->IsLoading() ? " loading" : ""));
        }
    };
    std::vector<std::string> log;
    // Declared after the log, so it is destroyed before it. It frees both parts, which are never
    // deleted by hand.
    TComponent owner(nullptr);
    // Loading has to begin before the parts are made, as they take the state from their owner.
    owner.BeginLoading();
    auto* a = new Part(&owner, &log, "a");
    auto* b = new Part(&owner, &log, "b");
    a->other = b;
    EXPECT_TRUE(a->IsLoading()) << "a component of a loading owner is loading";
    // Goes through the parts in the order they were made, ending each one's loading state just
    // before its own Loaded. While a runs, b still counts as loading, so a Loaded handler cannot
    // take later siblings for finished.
    owner.EndLoading();
    EXPECT_FALSE(a->IsLoading());
    EXPECT_FALSE(b->IsLoading());
    EXPECT_EQ(log, (std::vector<std::string>{"a", "b loading", "b"})) << "b loads until its own Loaded";
}

TEST_F(ControlsTest, OwnersFreeTheirComponentsAndNotifyWhoAsked) {
    auto* menu = new TPopupMenu(form);
    Probe* p = NewProbe();
    p->SetPopupMenu(menu);
    // The control still refers to the menu here. It has to be told, or it would keep a pointer to
    // freed memory.
    delete menu;
    EXPECT_EQ(p->PopupMenu(), nullptr) << "the control heard that its menu went";
    // The form already owns the probe, so the test compares with this count and not with a fixed
    // number.
    int before = form->ComponentCount();
    auto* t = new TTimer(form);
    EXPECT_EQ(form->ComponentCount(), before + 1);
    // A component deleted early leaves its owner's list; if it stayed there, the owner would free
    // it a second time.
    delete t;
    EXPECT_EQ(form->ComponentCount(), before);
}

// A reference that does not keep its control is empty from the moment the
// control is freed: at once, or by Release once the events in progress are done.
TEST_F(ControlsTest, AReferenceEmptiesWhenItsControlIsFreed) {
    Probe* p = NewProbe();
    plat::ControlRef<Probe> ref(p);
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref.Get(), p);
    delete p;
    EXPECT_FALSE(ref);
    EXPECT_EQ(ref.Get(), nullptr);

    auto* f = new TForm(nullptr);
    plat::ControlRef<TForm> released(f);
    // Release only asks for the form to be freed, so a handler may call it on its own form. The
    // reference stays full until the events have been processed.
    f->Release();
    EXPECT_TRUE(released);
    QApplication::processEvents();
    EXPECT_FALSE(released);
}

TEST_F(ControlsTest, RightReleaseShowsThePopupAfterTheMouseHandlers) {
    auto* menu = new TPopupMenu(form);
    auto* item = new TMenuItem(form);
    item->SetCaption("&Edit");
    menu->Items().Add(item);
    auto* disabled = new TMenuItem(form);
    disabled->SetEnabled(false);
    menu->Items().Add(disabled);
    Probe* parent = NewProbe(0, 0, 200, 200);
    auto* child = new Probe(form);
    child->SetParent(parent);
    child->SetBounds(10, 10, 30, 30);
    parent->SetPopupMenu(menu);  // the child has none: its parent's shows
    std::vector<std::string> order;
    child->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { order.push_back("down"); };
    child->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { order.push_back("up"); };
    item->OnClick = [&](TObject*) { order.push_back("item"); };
    // Captured by reference below, so the same presenter can choose another item later on.
    TMenuItem* choose = item;
    // Stands in for showing the menu: it returns the item a user would have chosen, so no real
    // menu opens and waits. It lasts as long as this object.
    plat::ScopedMenuPresenter presenter([&](TPopupMenu& m, int, int) {
        order.push_back("popup");
        // The popup reports the control that holds the menu, not the child that was clicked.
        EXPECT_EQ(m.PopupComponent(), parent);
        return choose;
    });
    child->SimulateMouse(QEvent::MouseButtonPress, mbRight, 0, 5, 5);
    child->SimulateMouse(QEvent::MouseButtonRelease, mbRight, 0, 5, 5);
    EXPECT_EQ(order, (std::vector<std::string>{"down", "up", "popup", "item"}));
    // Even if the presenter returns a disabled item, its OnClick must not run, so "popup" stays
    // the last entry.
    choose = disabled;
    disabled->OnClick = [&](TObject*) { order.push_back("disabled"); };
    child->SimulateMouse(QEvent::MouseButtonPress, mbRight, 0, 5, 5);
    child->SimulateMouse(QEvent::MouseButtonRelease, mbRight, 0, 5, 5);
    EXPECT_EQ(order.back(), "popup");
}

TEST_F(ControlsTest, ChildrenTakeTheParentsColourAndFontUntilGivenTheirOwn) {
    Probe* p = NewProbe();
    form->SetColor(clWindow);
    EXPECT_EQ(p->Color(), clWindow);
    // A colour of its own ends the inheritance, so the form's next colour passes this control by.
    p->SetColor(clRed);
    form->SetColor(clBtnFace);
    EXPECT_EQ(p->Color(), clRed);
    form->Font().SetHeight(-14);
    EXPECT_EQ(p->Font().Height(), -14);
    EXPECT_TRUE(p->ParentFont());
    // Writing to the control's own font clears ParentFont, while the height that came down from
    // the form left it set.
    p->Font().SetHeight(-9);
    EXPECT_FALSE(p->ParentFont());
}

TEST_F(ControlsTest, FocusGoesThroughDoEnterAndDoExit) {
    auto* a = NewProbe(0, 0, 20, 20);
    auto* b = NewProbe(30, 0, 20, 20);
    std::vector<std::string> log;
    a->OnEnter = [&](TObject*) { log.push_back("a in"); };
    a->OnExit = [&](TObject*) { log.push_back("a out"); };
    b->OnEnter = [&](TObject*) { log.push_back("b in"); };
    a->SetFocus();
    EXPECT_TRUE(a->Focused());
    b->SetFocus();
    EXPECT_FALSE(a->Focused());
    // The old control is left before the new one is entered, so code in OnExit runs first.
    EXPECT_EQ(log, (std::vector<std::string>{"a in", "a out", "b in"}));
}

TEST_F(ControlsTest, ClientAreaLiesInsideTheBorder) {
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 100, 50);
    panel->SetBorderStyle(bsSingle);
    // The single border takes 2 pixels on each side: 100 - 4 = 96 and 50 - 4 = 46.
    EXPECT_EQ(panel->ClientWidth(), 96);
    EXPECT_EQ(panel->ClientHeight(), 46);
    auto* inner = new TCustomControl(form);
    inner->SetParent(panel);
    inner->SetAlign(alClient);
    panel->SetBevelOuter(bvNone);
    // BoundsRect() counts from the parent's client area and starts at 0, while geometry() counts
    // from the parent widget's outer corner and so includes the border of 2.
    EXPECT_EQ(inner->BoundsRect(), Bounds(0, 0, 96, 46));
    EXPECT_EQ(inner->geometry(), QRect(2, 2, 96, 46)) << "the widget sits inside the border";
}

// A place of any int is held where the parent's border and the widget's size
// add to it; moving it further holds it there too. Ordinary places stay.
TEST_F(ControlsTest, PlacesAreHeldWithinThePlacementLimit) {
    constexpr int L = plat::kPlacementLimit;
    auto* panel = new TPanel(form);
    panel->SetParent(form);
    panel->SetBounds(0, 0, 100, 50);
    panel->SetBorderStyle(bsSingle);
    auto* inner = new TCustomControl(form);
    inner->SetParent(panel);
    struct Case {
        int left, top, heldLeft, heldTop;
    };
    const Case cases[] = {
        {2147483647, 2147483647, L, L},
        {-2147483647 - 1, -2147483647 - 1, -L, -L},
        {L + 1, -L - 1, L, -L},
        {-25, 99999, -25, 99999},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::to_string(k.left) + ", " + std::to_string(k.top));
        inner->SetBounds(k.left, k.top, 30, 20);
        EXPECT_EQ(inner->BoundsRect(), Bounds(k.heldLeft, k.heldTop, 30, 20));
        // The border of 2 is added to the held place. Added to the largest int it would overflow,
        // which is why the limit has to be applied first.
        EXPECT_EQ(inner->geometry(), QRect(2 + k.heldLeft, 2 + k.heldTop, 30, 20));
    }
    inner->SetBounds(L - 10, -L + 10, 30, 20);
    // The sum, 2147483647 - 10, still fits an int but is far past the limit, so the place is held
    // at L, and the top likewise at -L.
    inner->OffsetBounds(2147483647 - L, -2147483647 + L);
    EXPECT_EQ(inner->BoundsRect(), Bounds(L, -L, 30, 20));
    // Counts from the held place: L - 40. Had the unheld sum been kept, this small step back would
    // not show.
    inner->OffsetBounds(-40, 40);
    EXPECT_EQ(inner->BoundsRect(), Bounds(L - 40, -L + 40, 30, 20));
}

// A field takes the focus for its frame, so one Tab reaches it; a click must
// still put the focus into it, whether it is a tab stop or not.
TEST(FieldFocus, AClickFocusesAFieldAndOneTabReachesItAsATabStop) {
    for (int kind = 0; kind < 3; ++kind) {
        for (bool tabStop : {true, false}) {
            SCOPED_TRACE(std::string(kind == 0 ? "edit" : kind == 1 ? "memo" : "combo box") +
                         (tabStop ? ", a tab stop" : ", no tab stop"));
            // Each round has a new form, so focus and tab order start afresh and nothing is left
            // over from the field tested before.
            std::unique_ptr<TForm> form(MakeActiveForm());
            auto* first = new TEdit(form.get());
            first->SetParent(form.get());
            TWinControl* field = nullptr;
            // The toolkit widget inside the field. It receives the clicks and has the focus, so
            // the checks ask it and not the frame around it.
            QWidget* face = nullptr;
            if (kind == 0) {
                auto* e = new TEdit(form.get());
                field = e, face = e->LineEdit();
            } else if (kind == 1) {
                auto* m = new TMemo(form.get());
                field = m, face = m->Editor();
            } else {
                auto* c = new TComboBox(form.get());
                field = c, face = c->Combo();
            }
            field->SetParent(form.get());
            field->SetBounds(0, 40, 100, 21);
            field->SetTabStop(tabStop);
            first->SetFocus();
            // As the window system delivers them: the toolkit gives the focus
            // only for a click and a key that come from there.
            QTest::mouseClick(face, Qt::LeftButton, {}, QPoint(5, 5));
            // Clicking a combo box opens its list, and the open list takes the keys. Escape closes
            // it, so that the focus can be checked on the box itself.
            if (kind == 2) QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);  // the list it opened
            EXPECT_TRUE(face->hasFocus()) << "a click focuses it";
            first->SetFocus();
            // The field was made right after the first edit, so a single Tab has to land in it,
            // with no extra stop at its frame. Without a tab stop it must be passed over.
            QTest::keyClick(first->LineEdit(), Qt::Key_Tab);
            EXPECT_EQ(face->hasFocus(), tabStop) << "one Tab reaches it only as a tab stop";
        }
    }
}
