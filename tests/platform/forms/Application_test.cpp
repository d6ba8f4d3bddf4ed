#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <new>
#include <stdexcept>
#include <thread>

#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Menus.h"
#include "platform/forms/QtServices.h"
#include "platform/sync/UiThread.h"
#include "tests/platform/forms/TestWindows.h"

// Counts allocations on a thread that asks for it, to show that posting
// allocates nothing.
namespace {
thread_local bool t_counting = false;
thread_local int t_allocations = 0;
}  // namespace
void* operator new(std::size_t n) {
    if (t_counting) ++t_allocations;
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    if (t_counting) ++t_allocations;
    return std::malloc(n ? n : 1);
}
void* operator new[](std::size_t n, const std::nothrow_t& t) noexcept { return operator new(n, t); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

namespace {
class Receiver : public TCustomControl {
public:
    using TCustomControl::TCustomControl;
    std::vector<TMessage> got;
    void Dispatch(TMessage& m) override { got.push_back(m); }
};

// Runs the loop for a while: long enough for what should not happen to show.
void RunLoopFor(int ms) {
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) QApplication::processEvents(QEventLoop::AllEvents, 5);
}

}  // namespace

// The thread that made the application object is the user-interface thread,
// for code that may not ask the toolkit; it is the only one.
TEST(Application, ItsThreadIsTheUserInterfaceThread) {
    EXPECT_TRUE(plat::IsUserInterfaceThread());
    bool other = true;
    std::thread([&] { other = plat::IsUserInterfaceThread(); }).join();
    EXPECT_FALSE(other);
    EXPECT_FALSE(TApplication::EmbedsForeignWindows()) << "not on the offscreen display";
}

// Qt leaves out of a repaint what opaque siblings above cover, and finds them by walking
// every sibling above each control it repaints: with thousands of editors side by side in the
// properties pane, that walk made a repaint cost the square of their number. The application
// object turns the walk off; what shows is the same, siblings painted bottom to top.
TEST(Application, RepaintsWalkNoSiblingsAndStillStackThem) {
    EXPECT_EQ(qEnvironmentVariableIntValue("QT_NO_SUBTRACTOPAQUESIBLINGS"), 1);
    TForm* form = testwin::MakeActiveForm(200, 150);
    auto panel = [form](int l, int t, TColor c) {
        auto* p = new TPanel(form);
        p->SetParent(form);
        p->SetBevelOuter(bvNone);
        p->SetBounds(l, t, 100, 80);
        p->SetColor(c);
        return p;
    };
    TPanel* low = panel(10, 10, clRed);
    panel(50, 40, clBlue);
    QApplication::processEvents();
    low->Invalidate();  // the lower one alone asks for a repaint
    QApplication::processEvents();
    const QImage shown = form->screen()->grabWindow(form->winId()).toImage().convertToFormat(QImage::Format_RGB32);
    const QPoint origin = form->mapTo(form->window(), QPoint(0, 0));
    auto at = [&](int x, int y) { return testwin::Pixel(shown, origin.x() + x, origin.y() + y); };
    EXPECT_EQ(at(20, 20), testwin::Px(clRed));
    EXPECT_EQ(at(70, 60), testwin::Px(clBlue)) << "the upper panel stays over the lower one";
    EXPECT_EQ(at(140, 110), testwin::Px(clBlue));
    delete form;
}

TEST(Posting, DeliversOnTheUiThreadAndDropsPostsToWindowsThatAreGone) {
    plat::QtPosting posting;
    plat::ScopedPosting use(posting);
    auto* alive = new Receiver(nullptr);
    auto* gone = new Receiver(nullptr);
    plat::WindowHandle goneHandle = gone->Handle();
    delete gone;
    std::thread poster([&] {
        t_counting = true;
        for (int i = 0; i < 100; ++i) plat::Posting().Post(alive->Handle(), plat::WM_USER + 1, i, -i);
        plat::Posting().Post(goneHandle, plat::WM_USER, 0, 0);
        t_counting = false;
        EXPECT_EQ(t_allocations, 0) << "posting never allocates";
    });
    poster.join();
    EXPECT_TRUE(alive->got.empty()) << "nothing is delivered off the loop";
    ASSERT_TRUE(testwin::EventsUntil([&] { return alive->got.size() >= 100; }));
    RunLoopFor(20);
    ASSERT_EQ(alive->got.size(), 100u);
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(alive->got[i].Msg, plat::WM_USER + 1);
        EXPECT_EQ(alive->got[i].WParam, i);
        EXPECT_EQ(alive->got[i].LParam, -i);
    }
    EXPECT_EQ(posting.Dropped(), 1u);
    EXPECT_FALSE(plat::Posting().Post(0, plat::WM_USER, 0, 0));
    int ran = 0;
    plat::Posting().RunOnUiThread([&] { ++ran; });
    EXPECT_TRUE(testwin::EventsUntil([&] { return ran > 0; }));
    RunLoopFor(20);
    EXPECT_EQ(ran, 1);
    delete alive;
}

TEST(Posting, AFullQueueDropsAndSaysSo) {
    plat::QtPosting posting;
    auto* w = new Receiver(nullptr);
    int accepted = 0;
    for (int i = 0; i < 5000; ++i) accepted += posting.Post(w->Handle(), plat::WM_USER, i, 0);
    EXPECT_EQ(accepted, 4096);
    EXPECT_EQ(posting.Deliver(), 4096);
    delete w;
}

TEST(ExceptionBoundary, AnExceptionInAHandlerIsShownInABoxAndGoesNoFurther) {
    plat::ScriptedMessages box;
    plat::ScopedMessages use(box);
    TForm* form = testwin::MakeActiveForm();
    auto* c = new TCustomControl(form);
    c->SetParent(form);
    c->SetBounds(0, 0, 50, 50);
    c->OnClick = [](TObject*) { throw std::runtime_error("Cannot open the wave device."); };
    c->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 5, 5);
    c->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 5, 5);
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].caption, "Sablewire");
    EXPECT_EQ(box.shown()[0].text, "Cannot open the wave device.");
    EXPECT_EQ(box.shown()[0].icon, plat::MsgIcon::Stop);

    // From a paint the box waits until the paint is over.
    form->OnPaint = [](TObject*) { throw std::logic_error("paint failed"); };
    (void)form->grab();
    EXPECT_EQ(box.shown().size(), 1u);
    testwin::EventsUntil([&] { return box.shown().size() >= 2; });
    form->OnPaint = nullptr;
    ASSERT_GE(box.shown().size(), 2u);
    EXPECT_EQ(box.shown()[1].text, "paint failed");

    auto* t = new TTimer(form);
    t->SetInterval(1);
    t->OnTimer = [t](TObject*) {
        t->SetEnabled(false);
        throw 42;
    };
    EXPECT_TRUE(testwin::EventsUntil([&] { return box.shown().back().text == "An unknown error occurred."; }));
    delete form;
}

// A call for later runs from the message loop once the handler that asked
// for it is done, in the order asked; one tied to a control that went first
// is dropped, and an exception is shown in a box.
TEST(Application, ACallForLaterRunsFromTheLoopUnlessItsControlWent) {
    plat::ScriptedMessages box;
    plat::ScopedMessages use(box);
    std::vector<int> ran;
    auto* keep = new TForm(nullptr);
    auto* gone = new TForm(nullptr);
    plat::CallLater([&] { ran.push_back(1); });
    plat::CallLater([&] { ran.push_back(2); }, keep);
    plat::CallLater([&] { ran.push_back(3); }, gone);
    plat::CallLater([] { throw std::runtime_error("late failure"); });
    EXPECT_TRUE(ran.empty());
    delete gone;
    testwin::EventsUntil([&] { return ran.size() >= 2 && !box.shown().empty(); });
    RunLoopFor(20);
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    ASSERT_EQ(box.shown().size(), 1u);
    EXPECT_EQ(box.shown()[0].text, "late failure");
    delete keep;
}

// A loop of its own waits in HandleMessage until something comes, and a
// form in ShowModal is the modal window while its loop runs.
TEST(Application, HandleMessageWaitsForWhatComesAndAModalFormIsModal) {
    ASSERT_NE(Application, nullptr);
    EXPECT_FALSE(TApplication::ModalShowing());
    auto* f = new TForm(nullptr);
    bool modalInside = false;
    plat::CallLater([&] {
        modalInside = TApplication::ModalShowing();
        f->SetModalResult(mrOk);
    });
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_TRUE(modalInside);
    EXPECT_FALSE(TApplication::ModalShowing());
    delete f;

    bool done = false;
    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        QMetaObject::invokeMethod(qApp, [&] { done = true; }, Qt::QueuedConnection);
    });
    while (!done) Application->HandleMessage();
    worker.join();
}

TEST(Timer, FiresWhileEnabledWithAnInterval) {
    TTimer t(nullptr);
    int n = 0;
    t.OnTimer = [&](TObject*) { ++n; };
    t.SetInterval(5);
    EXPECT_TRUE(testwin::EventsUntil([&] { return n > 1; }));
    t.SetEnabled(false);
    int stopped = n;
    RunLoopFor(30);
    EXPECT_EQ(n, stopped);
    t.SetEnabled(true);
    t.SetInterval(0);
    RunLoopFor(20);
    EXPECT_EQ(n, stopped) << "interval 0 runs nothing";
}

TEST(Form, ShowModalEndsWithTheModalResultAndCloseAsksFirst) {
    auto* f = new TForm(nullptr);
    QTimer::singleShot(10, [f] { f->SetModalResult(mrOk); });
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_FALSE(f->Visible());
    QTimer::singleShot(10, [f] { f->Close(); });
    EXPECT_EQ(f->ShowModal(), mrCancel);

    std::vector<std::string> log;
    bool allow = false;
    f->OnCloseQuery = [&](TObject*, bool& can) {
        log.push_back("query");
        can = allow;
    };
    f->OnClose = [&](TObject*, TCloseAction& a) {
        log.push_back("close");
        a = caFree;
    };
    f->OnDestroy = [&](TObject*) { log.push_back("destroy"); };
    f->Show();
    f->Close();
    EXPECT_TRUE(f->Visible());
    allow = true;
    f->Close();
    EXPECT_FALSE(f->Visible());
    testwin::EventsUntil([&] { return log.size() >= 4; });
    EXPECT_EQ(log, (std::vector<std::string>{"query", "query", "close", "destroy"}));
}

namespace {
// Runs a function when the widget it watches is hidden.
class HideWatch : public QObject {
public:
    explicit HideWatch(std::function<void()> onHide) : onHide_(std::move(onHide)) {}

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Hide) onHide_();
        return false;
    }

private:
    std::function<void()> onHide_;
};
}  // namespace

// A box, a file dialog and a modal form answered with their own buttons go
// before their calls return, and their callers still hold what they worked on
// (a window closed in that moment must not go under them): from the moment
// each is hidden until its call is back, a modal one counts as showing.
TEST(Application, ModalShowingHoldsFromTheAnswerUntilTheCallReturns) {
    ASSERT_FALSE(TApplication::ModalShowing());
    plat::QtMessages boxes;
    plat::QtFileDialogs files;
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 100);
    auto* ok = new TButton(form);
    ok->SetParent(form);
    ok->SetBounds(60, 40, 75, 25);
    ok->SetModalResult(mrOk);
    struct Case {
        const char* name;
        std::function<void()> run;
        // The button that answers the modal window showing.
        std::function<QWidget*(QWidget*)> answer;
    };
    const Case cases[] = {
        {"a box", [&] { boxes.Show("Sablewire", "Go on?", plat::MsgButtons::Ok, plat::MsgIcon::None); },
         [](QWidget* w) -> QWidget* {
             auto* box = qobject_cast<QMessageBox*>(w);
             return box ? box->button(QMessageBox::Ok) : nullptr;
         }},
        {"a file dialog", [&] { files.Run(plat::FileDialogRequest{}); },
         [](QWidget* w) -> QWidget* {
             auto* buttons = qobject_cast<QFileDialog*>(w) ? w->findChild<QDialogButtonBox*>() : nullptr;
             return buttons ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
         }},
        {"a modal form", [&] { EXPECT_EQ(form->ShowModal(), mrOk); },
         [&](QWidget* w) -> QWidget* { return w == form ? ok : nullptr; }},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        int hidden = 0;
        bool showingWhenHidden = false, showingAfterAnswer = false;
        HideWatch watch([&] {
            ++hidden;
            showingWhenHidden = TApplication::ModalShowing();
        });
        QPointer<QWidget> answered;  // gone with its call, unless it is the form
        bool wasAnswered = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (!modal || wasAnswered) return;
            QWidget* button = k.answer(modal);
            ASSERT_TRUE(button) << "its button";
            wasAnswered = true;
            answered = modal;
            modal->installEventFilter(&watch);
            QTest::mouseClick(button, Qt::LeftButton);
            showingAfterAnswer = TApplication::ModalShowing();
        });
        poll.start(5);
        k.run();
        poll.stop();
        ASSERT_TRUE(wasAnswered) << "answered with its own button";
        if (answered) answered->removeEventFilter(&watch);
        EXPECT_EQ(hidden, 1);
        EXPECT_TRUE(showingWhenHidden) << "hidden, its call not yet returned";
        EXPECT_TRUE(showingAfterAnswer);
        EXPECT_FALSE(TApplication::ModalShowing()) << "returned";
    }
    delete form;
}

TEST(Form, TheApplicationForgetsItsMainFormWhenTheFormGoes) {
    ASSERT_NE(Application, nullptr);
    Application->SetMainForm(nullptr);
    auto* owned = Application->CreateForm<TForm>();
    EXPECT_EQ(Application->MainForm(), owned);
    delete owned;
    EXPECT_EQ(Application->MainForm(), nullptr);
    auto* unowned = new TForm(nullptr);
    Application->SetMainForm(unowned);
    delete unowned;
    EXPECT_EQ(Application->MainForm(), nullptr);
}

TEST(Screen, OneCursorOverrideAtATime) {
    Screen().SetCursor(crSizeNS);
    Screen().SetCursor(crHourGlass);
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    Screen().SetCursor(crDefault);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The real dialog lists each type with its pattern once.
TEST(FileDialogs, TheRealDialogShowsEachPatternOnce) {
    plat::QtFileDialogs real;
    plat::FileDialogRequest r;
    r.kind = plat::FileDialogKind::Save;
    r.filter = "Sablewire document (*.swh)|*.swh|All documents (*.*)|*.*";
    QStringList shown;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (auto* d = qobject_cast<QFileDialog*>(QApplication::activeModalWidget())) {
            shown = d->nameFilters();
            d->reject();
        }
    });
    poll.start(5);
    EXPECT_FALSE(real.Run(r).ok);
    EXPECT_EQ(shown, (QStringList{"Sablewire document (*.swh)", "All documents (*)"}));
}

// A window deleted while a box or a file dialog of the layer waits over it (a
// deferred delete that another event loop runs, as a plug-in's toolkit does)
// takes the dialog with it: the call answers as a closed dialog does.
TEST(FileDialogs, TheRealDialogsOutliveNoWindowTheyWaitOver) {
    auto waitOverWindowThatGoes = [](const std::function<void()>& run) {
        auto* window = new QWidget;
        window->show();
        window->activateWindow();
        QApplication::setActiveWindow(window);
        ASSERT_EQ(QApplication::activeWindow(), window);
        QPointer<QWidget> dialog;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && !dialog) {
                dialog = modal;
                EXPECT_EQ(modal->parentWidget(), window);
                delete window;
            }
        });
        poll.start(5);
        run();
        EXPECT_TRUE(dialog.isNull()) << "the dialog went with its window";
    };
    plat::QtMessages boxes;
    waitOverWindowThatGoes([&] {
        EXPECT_EQ(boxes.Show("Sablewire", "Save changes?", plat::MsgButtons::YesNoCancel, plat::MsgIcon::Question),
                  plat::MsgResult::Cancel);
    });
    plat::QtFileDialogs files;
    waitOverWindowThatGoes([&] { EXPECT_FALSE(files.Run(plat::FileDialogRequest{}).ok); });
}

TEST(FileDialogs, FiltersAndScriptedAnswers) {
    // Each pattern shows once, whether the description names it or not.
    EXPECT_EQ(plat::FilterToNameFilters("Sablewire patches (*.swh)|*.swh|All files (*.*)|*.*"),
              (std::vector<std::string>{"Sablewire patches (*.swh)", "All files (*)"}));
    EXPECT_EQ(plat::FilterToNameFilters("Waves|*.wav;*.WAV"), (std::vector<std::string>{"Waves (*.wav *.WAV)"}));
    EXPECT_EQ(plat::FilterToNameFilters("Waves (*.wav;*.WAV)|*.wav;*.WAV|Other (*.aif)|*.wav"),
              (std::vector<std::string>{"Waves (*.wav *.WAV)", "Other (*.aif) (*.wav)"}));
    plat::ScriptedFileDialogs dlg;
    plat::ScopedFileDialogs use(dlg);
    dlg.Answer("/tmp/a.swh");
    plat::FileDialogRequest r;
    r.kind = plat::FileDialogKind::Save;
    r.defaultExt = "swh";
    auto got = plat::FileDialogs().Run(r);
    EXPECT_TRUE(got.ok);
    EXPECT_EQ(got.fileName, "/tmp/a.swh");
    EXPECT_FALSE(plat::FileDialogs().Run(r).ok) << "a used-up script cancels";
    ASSERT_EQ(dlg.requests().size(), 2u);
    EXPECT_EQ(dlg.requests()[0].defaultExt, "swh");
}

TEST(Menus, TheQtMenuFollowsTheItemTree) {
    TMenuItem root(nullptr);
    auto* a = new TMenuItem(nullptr);
    a->SetCaption("&Open");
    auto* line = new TMenuItem(nullptr);
    line->SetCaption("-");
    auto* hidden = new TMenuItem(nullptr);
    hidden->SetVisible(false);
    auto* sub = new TMenuItem(nullptr);
    sub->SetCaption("New");
    sub->Add(new TMenuItem(nullptr));
    root.Add(a);
    root.Add(line);
    root.Add(hidden);
    root.Add(sub);
    a->SetEnabled(false);
    QMenu menu;
    plat::FillQtMenu(menu, root);
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_EQ(menu.actions()[0]->text(), "&Open");
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    EXPECT_TRUE(menu.actions()[1]->isSeparator());
    EXPECT_NE(menu.actions()[2]->menu(), nullptr);
    root.Remove(sub);
    EXPECT_EQ(root.Count(), 3);
    delete sub;
}
