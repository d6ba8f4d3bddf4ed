// The layer's window hooks, capture sessions, drag outlines and own windows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QLineEdit>

#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/DragOutline.h"
#include "platform/forms/KeyboardLoan.h"
#include "platform/forms/Monitors.h"
#include "platform/forms/MouseCapture.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/WindowHooks.h"
#include "tests/platform/forms/TestWindows.h"

namespace {
// One call of a hook proc as Listen saw it. The window is kept as a bare address for comparing,
// since it may be destroyed by the time a test looks, and must not be followed.
struct Heard {
    plat::THookEvent event;
    QWidget* window;
    std::intptr_t w;
};
// Hook procs are plain functions with no context argument, so what they hear goes into this
// global. It outlives a test, and each test that uses it clears it first.
std::vector<Heard> g_heard;
void Listen(plat::THookEvent e, QWidget* w, std::intptr_t wp, std::intptr_t) { g_heard.push_back({e, w, wp}); }
void Throw(plat::THookEvent, QWidget*, std::intptr_t, std::intptr_t) { throw std::runtime_error("hook"); }

// A null window matches every window and a negative wp every value, so the function answers
// whether such an event was heard at least once, not how often or when.
bool HeardOf(plat::THookEvent e, QWidget* w, std::intptr_t wp = -1) {
    for (auto& h : g_heard)
        if (h.event == e && (!w || h.window == w) && (wp < 0 || h.w == wp)) return true;
    return false;
}

// A control that writes down what its children do and makes the own-window calls public for the
// tests. A parent hears of a child's joining and leaving through ControlListChanged, and of new
// bounds or visibility through ChildChanged.
class Box : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    using TControl::ShowOwnWindow;
    using TControl::SetOwnWindow;
    std::vector<std::string> log;

protected:
    void ChildChanged(TControl*) override { log.push_back("child changed"); }
    void ControlListChanged(TControl*, bool in) override { log.push_back(in ? "joined" : "left"); }
};

// Keeps what a capture session reports. The ends are counted rather than flagged, so a session
// that ended twice would show, and accepted means something only once ended is above zero. The
// session holds a pointer to the handler, so it must be over before the recorder goes out of
// scope.
struct Recorder : plat::CaptureHandler {
    std::vector<TPoint> moves;
    std::vector<bool> ctrl;
    int ended = 0;
    bool accepted = false;
    void CaptureMove(TPoint p) override { moves.push_back(p); }
    void CaptureCtrl(bool down) override { ctrl.push_back(down); }
    void CaptureEnd(bool a) override {
        ++ended;
        accepted = a;
    }
};

// Sends a single key event, where testwin::SendKey sends the press and the release together. The
// capture tests need the halves apart, because a release of Escape has to cancel on its own.
void Key(QWidget* w, QEvent::Type t, int key) {
    QKeyEvent e(t, key, Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}
}  // namespace

TEST(WindowHooks, ProcsHearWindowsShownHiddenDestroyedAndTheMouse) {
    g_heard.clear();
    plat::RegisterHookUser(&Listen, plat::HookSet(plat::hkWindowPosChanged) | plat::HookSet(plat::hkDestroyWindow) |
                                        plat::HookSet(plat::hkMouseMove) | plat::HookSet(plat::hkActivateApp));
    // The same proc is registered a second time with its own set of events. The registrations are
    // kept side by side, not merged, which is why the count is 2 and why it takes two calls to be
    // rid of them.
    plat::RegisterHookUser(&Listen, plat::HookSet(plat::hkMouseMove));
    plat::RegisterHookUser(&Throw, plat::HookSet(plat::hkMouseMove));
    EXPECT_EQ(plat::HookUserCount(&Listen), 2);

    TForm* form = testwin::MakeActiveForm();
    EXPECT_TRUE(HeardOf(plat::hkWindowPosChanged, form, plat::SWP_SHOWWINDOW));
    auto* child = new Box(form);
    child->SetParent(form);
    child->SetBounds(20, 30, 50, 40);
    // The event is made up and the real pointer does not move, so CursorPos has to come from the
    // event: (5, 6) in the child, turned into screen coordinates. ControlAtPos then finds the
    // child there, while (2, 2) in the form lies outside the child, which starts at (20, 30).
    child->SimulateMouse(QEvent::MouseMove, mbLeft, 0, 5, 6);
    EXPECT_TRUE(HeardOf(plat::hkMouseMove, child)) << "a proc that throws does not stop the others";
    EXPECT_EQ(plat::CursorPos(), child->ClientToScreen({5, 6})) << "the cursor is where the last event was";
    EXPECT_EQ(plat::ControlAtPos(plat::CursorPos()), child);
    EXPECT_EQ(plat::ControlAtPos(form->ClientToScreen({2, 2})), form);
    // Leaving the window, the mouse is where the platform says.
    g_heard.clear();
    QEvent leave(QEvent::Leave);
    // Once the mouse has left, the last event no longer tells where it is, so CursorPos turns to
    // the platform's pointer. The leaving is also reported to the hooks as a mouse move of the
    // form.
    QApplication::sendEvent(form, &leave);
    EXPECT_EQ(plat::CursorPos(), (TPoint{QCursor::pos().x(), QCursor::pos().y()}));
    EXPECT_TRUE(HeardOf(plat::hkMouseMove, form));

    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(plat::ApplicationActive());
    EXPECT_TRUE(HeardOf(plat::hkActivateApp, nullptr, 0));
    QApplication::setActiveWindow(form);
    EXPECT_TRUE(HeardOf(plat::hkActivateApp, nullptr, 1));

    form->Hide();
    EXPECT_TRUE(HeardOf(plat::hkWindowPosChanged, form, plat::SWP_HIDEWINDOW));
    // Clearing first makes sure the entry found comes from the deletion. The child is then looked
    // up by its address alone.
    g_heard.clear();
    delete child;
    EXPECT_TRUE(HeardOf(plat::hkDestroyWindow, child));

    plat::UnregisterHookUser(&Listen);
    EXPECT_EQ(plat::HookUserCount(&Listen), 1) << "counted per registration";
    // This removes the second registration of Listen. All three must be gone before the form is
    // deleted, or its destruction would still be recorded.
    plat::UnregisterHookUser(&Listen);
    plat::UnregisterHookUser(&Throw);
    EXPECT_EQ(plat::HookUserCount(&Listen), 0);
    g_heard.clear();
    delete form;
    EXPECT_TRUE(g_heard.empty()) << "an unregistered proc hears nothing";
}

TEST(WindowHooks, TheApplicationStaysActiveWhenItsActiveWindowGoesAwayByItself) {
    TForm* form = testwin::MakeActiveForm();
    g_heard.clear();
    plat::RegisterHookUser(&Listen, plat::HookSet(plat::hkActivateApp));
    // The active window is hidden, made a child control, or destroyed: the
    // next window takes the activation, which is no leaving for another application.
    for (int way = 0; way < 3; ++way) {
        auto* dialog = new QWidget;
        dialog->show();
        QApplication::setActiveWindow(dialog);
        if (way == 0) dialog->hide();
        if (way == 1) dialog->setParent(form);
        if (way == 2) delete dialog;
        // A null active window is what the application sees in the moment between one window going
        // and the next taking over. In each of the three ways the form is still shown and could
        // take it, so the application counts as active.
        QApplication::setActiveWindow(nullptr);
        EXPECT_TRUE(plat::ApplicationActive()) << way;
        // The form is active again before the next round, so each way starts from the same state.
        // The dialog is deleted here unless the third way has already done so.
        QApplication::setActiveWindow(form);
        if (way != 2) delete dialog;
    }
    EXPECT_FALSE(HeardOf(plat::hkActivateApp, nullptr, 0));
    // The active window still there: another application took the activation.
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(plat::ApplicationActive());
    EXPECT_TRUE(HeardOf(plat::hkActivateApp, nullptr, 0));
    // Nothing left to take it: inactive.
    QApplication::setActiveWindow(form);
    // The active window goes by itself, as in the first way above, but now no other window is
    // shown to take over, and that decides it.
    form->Hide();
    QApplication::setActiveWindow(nullptr);
    EXPECT_FALSE(plat::ApplicationActive());
    plat::UnregisterHookUser(&Listen);
    delete form;
}

TEST(MouseCapture, MovesAndKeysGoToTheSessionUntilAReleaseOrACancel) {
    TForm* form = testwin::MakeActiveForm();
    auto* owner = new Box(form);
    owner->SetParent(form);
    owner->SetBounds(10, 10, 60, 40);
    auto* other = new Box(form);
    other->SetParent(form);
    other->SetBounds(100, 10, 60, 40);
    int otherMoves = 0;
    other->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++otherMoves; };

    // A left release accepts; moves anywhere arrive in screen coordinates and
    // reach no control; a right button is swallowed; Ctrl is reported.
    Recorder r;
    plat::MouseCapture::Begin(owner, &r);
    EXPECT_TRUE(plat::MouseCapture::Active());
    // The move is sent to other, not to the owner that began the session. The session still gets
    // it, as a screen position, and other's own OnMouseMove stays silent.
    other->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 7, 8);
    EXPECT_EQ(otherMoves, 0);
    ASSERT_EQ(r.moves.size(), 1u);
    EXPECT_EQ(r.moves[0], other->ClientToScreen({7, 8}));
    other->SimulateMouse(QEvent::MouseButtonPress, mbRight, ssLeft, 7, 8);
    other->SimulateMouse(QEvent::MouseButtonRelease, mbRight, ssLeft, 7, 8);
    Key(other, QEvent::KeyPress, Qt::Key_Control);
    Key(other, QEvent::KeyRelease, Qt::Key_Control);
    EXPECT_EQ(r.ctrl, (std::vector<bool>{true, false}));
    EXPECT_EQ(r.ended, 0);
    // The button comes up over the owner at (1, 1). The handler first gets that point as a move
    // and then the end, so a drag finishes where the button was released.
    owner->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 1, 1);
    EXPECT_EQ(r.ended, 1);
    EXPECT_TRUE(r.accepted);
    EXPECT_EQ(r.moves.back(), owner->ClientToScreen({1, 1})) << "the release point counts as the last move";
    EXPECT_FALSE(plat::MouseCapture::Active());
    other->SimulateMouse(QEvent::MouseMove, mbLeft, 0, 7, 8);
    EXPECT_EQ(otherMoves, 1) << "the mouse is free again";

    // Escape (down or up), a left press and the owner hiding each cancel.
    for (int way = 0; way < 4; ++way) {
        // Each way has a fresh recorder, so a count of exactly 1 belongs to that way. The keys go
        // to the form and the press to other, which shows that a cancel need not reach the owner
        // itself.
        Recorder c;
        owner->Show();
        plat::MouseCapture::Begin(owner, &c);
        if (way == 0) Key(form, QEvent::KeyPress, Qt::Key_Escape);
        if (way == 1) Key(form, QEvent::KeyRelease, Qt::Key_Escape);
        if (way == 2) other->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 1, 1);
        if (way == 3) owner->Hide();
        EXPECT_EQ(c.ended, 1) << way;
        EXPECT_FALSE(c.accepted) << way;
    }
    // A session can ignore Escape.
    Recorder held;
    // The last way above left the owner hidden, and a hidden owner cancels a session, so it is
    // shown again first.
    owner->Show();
    plat::MouseCapture::Begin(owner, &held, plat::CaptureEscape::Ignored);
    Key(form, QEvent::KeyPress, Qt::Key_Escape);
    Key(form, QEvent::KeyRelease, Qt::Key_Escape);
    EXPECT_EQ(held.ended, 0);
    EXPECT_TRUE(plat::MouseCapture::Active());
    // Cancel still tells the handler, unlike Abandon below. The session must not outlive this
    // test, since its handler is on the stack.
    plat::MouseCapture::Cancel();
    EXPECT_EQ(held.ended, 1);
    // A handler that goes away ends its session without hearing of it.
    Recorder gone;
    owner->Show();
    plat::MouseCapture::Begin(owner, &gone);
    // Abandon is for a handler that is itself going away: the session is dropped without
    // CaptureEnd, so no call reaches an object that is half destroyed.
    plat::MouseCapture::Abandon(&gone);
    EXPECT_FALSE(plat::MouseCapture::Active());
    EXPECT_EQ(gone.ended, 0);
    delete form;
}

TEST(DragOutline, FourSidesOnTopOfEverythingWithReadableGeometry) {
    plat::DragOutline o;
    EXPECT_EQ(plat::DragOutline::Current(), nullptr);
    o.Show(Bounds(100, 80, 200, 60), 4);
    EXPECT_EQ(plat::DragOutline::Current(), &o);
    EXPECT_EQ(o.Rect(), Bounds(100, 80, 200, 60));
    EXPECT_EQ(o.Thickness(), 4);
    // The sides are windows of their own at those places.
    std::vector<QRect> sides;
    // The outline gives no list of its sides, so they are picked out by the flag that lets the
    // mouse pass through them.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->isVisible() && (w->windowFlags() & Qt::WindowTransparentForInput)) sides.push_back(w->geometry());
    ASSERT_EQ(sides.size(), 4u);
    // The top side takes the full width, 200 by 4. The right one stands between top and bottom: it
    // starts at 100 + 200 - 4 = 296 across and 80 + 4 = 84 down, and is 60 - 2 * 4 = 52 high, so
    // the corners are not covered twice.
    EXPECT_NE(std::find(sides.begin(), sides.end(), QRect(100, 80, 200, 4)), sides.end());
    EXPECT_NE(std::find(sides.begin(), sides.end(), QRect(296, 84, 4, 52)), sides.end());
    // Showing it again moves the same outline and changes its thickness, with no Hide between.
    o.Show(Bounds(10, 10, 50, 50), 1);
    EXPECT_EQ(o.Rect(), Bounds(10, 10, 50, 50));
    o.Hide();
    EXPECT_FALSE(o.Shown());
    EXPECT_EQ(plat::DragOutline::Current(), nullptr);
}

TEST(OwnWindow, AControlCanBeAWindowOfItsOwnAndStillHaveItsParent) {
    TForm* form = testwin::MakeActiveForm();
    auto* holder = new Box(form);  // a parent control, never shown itself
    auto* w = new Box(form);
    // The control becomes a window before it gets its parent, so joining the parent must not turn
    // it back into a child widget. Parent() and the widget's own place in Qt differ from here on.
    w->SetOwnWindow(form);
    w->SetParent(holder);
    EXPECT_EQ(w->Parent(), holder);
    EXPECT_TRUE(w->isWindow());
    w->SetBounds(300, 200, 80, 30);
    EXPECT_EQ(w->geometry(), QRect(300, 200, 80, 30)) << "bounds are screen coordinates";
    EXPECT_FALSE(w->isVisible()) << "Visible alone does not show it";
    w->ShowOwnWindow(true);
    EXPECT_TRUE(w->isVisible());
    // The client area starts exactly at the bounds, so this window has no frame that would push it
    // in.
    EXPECT_EQ(w->ClientToScreen({0, 0}), (TPoint{300, 200}));
    EXPECT_TRUE(w->windowFlags() & Qt::WindowDoesNotAcceptFocus) << "a click on it leaves its owner active";
    w->SetCaption("Tools");
    EXPECT_EQ(w->windowTitle(), "Tools");
    // Iconified by a window manager (along with its owner), hidden or not,
    // it is shown again in the normal state.
    for (bool hiddenFirst : {true, false}) {
        w->setWindowState(Qt::WindowMinimized);
        if (hiddenFirst) w->ShowOwnWindow(false);
        w->ShowOwnWindow(true);
        EXPECT_TRUE(w->isVisible()) << hiddenFirst;
        EXPECT_FALSE(w->isMinimized()) << hiddenFirst;
    }
    // With no owner window given, the control goes back to being an ordinary child and SetParent
    // places it inside the form.
    w->SetOwnWindow(nullptr);
    w->SetParent(form);
    EXPECT_FALSE(w->isWindow());

    // Containers hear of their children.
    auto* c = new Box(form);
    c->SetParent(holder);
    EXPECT_EQ(holder->log.back(), "joined");
    c->SetBounds(1, 2, 3, 4);
    EXPECT_EQ(holder->log.back(), "child changed");
    c->Hide();
    EXPECT_EQ(holder->log.back(), "child changed");
    // Without a parent the control still belongs to the form that owns it, so deleting the form
    // frees it.
    c->SetParent(nullptr);
    EXPECT_EQ(holder->log.back(), "left");
    delete form;
}

TEST(OwnWindow, AClickOnAnEditInItLendsTheEditTheKeyboardOfTheActiveWindow) {
    TForm* form = testwin::MakeActiveForm();
    auto* holder = new Box(form);
    auto* w = new Box(form);
    w->SetOwnWindow(form);
    w->SetParent(holder);
    w->SetBounds(300, 200, 120, 40);
    w->ShowOwnWindow(true);
    auto* edit = new TEdit(form);
    edit->SetParent(w);
    edit->SetBounds(10, 10, 80, 21);
    std::vector<std::string> log;
    edit->OnEnter = [&](TObject*) { log.push_back("in"); };
    edit->OnExit = [&](TObject*) { log.push_back("out"); };
    auto* other = new TEdit(form);  // the active window's own edit
    other->SetParent(form);
    other->SetBounds(10, 10, 80, 21);
    // This edit has the keyboard before the loan and must have it again afterwards, so its text
    // shows where the keys went.
    other->SetFocus();
    ASSERT_TRUE(other->LineEdit()->hasFocus());

    // Keys typed at the active window reach the edit clicked, until Escape;
    // the edit hears the keyboard come and go as the focus.
    auto lend = [&] {
        testwin::ClickWidget(edit->LineEdit(), {5, 5});
        ASSERT_FALSE(log.empty());
        EXPECT_EQ(log.back(), "in") << "lent";
    };
    lend();
    EXPECT_EQ(QApplication::activeWindow(), form) << "the owner stays active";
    // The keys go to whatever widget has the focus in the active window, as they would from a real
    // keyboard, and must still end up in the edit that was clicked.
    testwin::TypeText(QApplication::focusWidget(), "90");
    EXPECT_EQ(edit->Text(), "90");
    EXPECT_EQ(other->Text(), "");
    // Escape ends the loan, so the "1" typed next goes to the other edit and the log holds one
    // "in" and one "out".
    testwin::SendKey(QApplication::focusWidget(), Qt::Key_Escape);
    testwin::TypeText(QApplication::focusWidget(), "1");
    EXPECT_EQ(edit->Text(), "90");
    EXPECT_EQ(other->Text(), "1") << "the keyboard is back where it was";
    EXPECT_EQ(log, (std::vector<std::string>{"in", "out"}));

    // A click in the active window, the window hiding and the application
    // going inactive end the loan too.
    for (int way = 0; way < 3; ++way) {
        lend();
        if (way == 0) testwin::ClickWidget(other->LineEdit(), {5, 5});
        if (way == 1) w->ShowOwnWindow(false);
        if (way == 2) QApplication::setActiveWindow(nullptr);
        // Typing straight at the other edit tests that the loan is over: were it still running,
        // the "2" would turn the first edit's "90" into "902".
        testwin::TypeText(other->LineEdit(), "2");
        EXPECT_EQ(edit->Text(), "90") << way;
        EXPECT_EQ(log.back(), "out") << way;
        // The second way hid the window and the third made the application inactive. Both are put
        // back so that the next click can lend again.
        w->ShowOwnWindow(true);
        QApplication::setActiveWindow(form);
    }
    delete form;
}

TEST(Monitors, WorkAreasComeFromTheNearestScreen) {
    TRect a = plat::WorkAreaOfPoint({10, 10});
    EXPECT_FALSE(a.IsEmpty());
    // The point lies far outside the screen and so does the rectangle below. Neither gives an
    // empty area: the nearest screen answers, which is the same one for both as long as there is a
    // single screen.
    EXPECT_EQ(plat::WorkAreaOfPoint({-5000, 99999}), a) << "one screen: the nearest is it";
    EXPECT_EQ(plat::WorkAreaOfRect(Bounds(-900, -900, 10, 10)), a);
    EXPECT_GE(plat::MonitorCount(), 1);
}
