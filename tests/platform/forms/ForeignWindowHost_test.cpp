// A window of another X client inside a control of ours, as a plug-in's own
// editor is: the keys of our window reach us over it, other keys reach it, a
// press in it raises its form and still reaches it; and controls with windows
// of their own on the display stack there as they stack among the controls.
//
// These need an X11 display: they run on a virtual one under a window manager
// (the ctest entry sw_forms_foreign_windows) and are skipped offscreen. Keys
// and clicks are synthetic input through xdotool, as a user's would be.
#include <gtest/gtest.h>

#include <QApplication>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QShortcut>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Accelerator.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/ForeignWindowHost.h"
#include "platform/forms/Forms.h"
#include "platform/forms/MainMenu.h"
#include "platform/forms/StdCtrls.h"
#include "platform/forms/WindowHooks.h"
#include "platform/forms/X11Connection.h"
#include "tests/platform/WaitUntil.h"

namespace {

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// Runs the application's events while waiting for a condition.
template <typename Pred>
bool Within(Pred p, int ms = 5000) {
    return testkit::WaitUntil(
        [&] {
            QApplication::processEvents();
            return p();
        },
        ms);
}

// Synthetic input on the display; false when xdotool failed.
bool XInput(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

// The other client: a connection of its own to the display, a window inside
// one of ours, and what the display gives that window.
class ForeignClient {
public:
    ForeignClient(std::uintptr_t parent, int width, int height) : c_(xcb_connect(nullptr, nullptr)) {
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        const std::uint32_t values[] = {screen->white_pixel,
                                        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_BUTTON_PRESS};
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, xcb_window_t(parent), 0, 0, std::uint16_t(width),
                          std::uint16_t(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                          XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
        xcb_map_window(c_, window_);
        Sync();
        const xcb_setup_t* setup = xcb_get_setup(c_);
        first_ = setup->min_keycode;
        if (auto* r = xcb_get_keyboard_mapping_reply(
                c_, xcb_get_keyboard_mapping(c_, first_, std::uint8_t(setup->max_keycode - first_ + 1)), nullptr)) {
            perCode_ = r->keysyms_per_keycode;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
            syms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(r));
            std::free(r);
        }
    }
    ~ForeignClient() { xcb_disconnect(c_); }
    ForeignClient(const ForeignClient&) = delete;
    ForeignClient& operator=(const ForeignClient&) = delete;

    // Its middle on the screen.
    std::string Middle() {
        auto* r = xcb_translate_coordinates_reply(
            c_, xcb_translate_coordinates(c_, window_, xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root, 0, 0),
            nullptr);
        auto* g = xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window_), nullptr);
        const std::string at = std::to_string(r->dst_x + g->width / 2) + " " + std::to_string(r->dst_y + g->height / 2);
        std::free(r);
        std::free(g);
        return at;
    }

    void TakeFocus() {
        xcb_set_input_focus(c_, XCB_INPUT_FOCUS_PARENT, window_, XCB_CURRENT_TIME);
        Sync();
    }

    // Takes what the display has given the window since the last call.
    void Receive() {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
            const int type = e->response_type & 0x7f;
            if (type == XCB_KEY_PRESS) keys.push_back(Sym(reinterpret_cast<xcb_key_press_event_t*>(e)->detail));
            if (type == XCB_BUTTON_PRESS) ++presses;
            std::free(e);
        }
    }
    bool Got(std::uint32_t sym) {
        Receive();
        return std::find(keys.begin(), keys.end(), sym) != keys.end();
    }

    std::vector<std::uint32_t> keys;  // key symbols of the presses (unshifted)
    int presses = 0;

private:
    void Sync() { std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr)); }
    std::uint32_t Sym(xcb_keycode_t code) const {
        const std::size_t at = std::size_t(code - first_) * std::size_t(perCode_);
        return perCode_ && at < syms_.size() ? syms_[at] : 0;
    }

    xcb_connection_t* c_;
    xcb_window_t window_ = 0;
    xcb_keycode_t first_ = 0;
    int perCode_ = 0;
    std::vector<xcb_keysym_t> syms_;
};

constexpr std::uint32_t kA = 'a', kB = 'b', kC = 'c', kE = 'e', kF = 'f', kQ = 'q', kS = 's', kT = 't', kF1 = 0xffbe,
                        kEscape = 0xff1b, k0 = '0', k5 = '5', k7 = '7';

// A window with a menu bar (File > Save, Ctrl+S; Edit > Copy, Ctrl+C,
// disabled; Tools, disabled) and a key of its own (F1), holding the control
// that holds the foreign window.
class ForeignWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!OnX11()) GTEST_SKIP() << "needs an X11 display";
        ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is installed by tools/setup.sh";
        form = new TForm(nullptr);
        form->SetBounds(100, 100, 420, 320);
        auto* menu = new TMainMenu(form);
        auto item = [](TMenuItem& parent, const char* caption, const char* key, int* runs) {
            auto* i = new TMenuItem(nullptr);
            i->SetCaption(caption);
            i->SetShortCut(key);
            i->OnClick = [runs](TObject*) { ++*runs; };
            parent.Add(i);
            return i;
        };
        auto* file = new TMenuItem(nullptr);
        file->SetCaption("&File");
        menu->Items().Add(file);
        item(*file, "&Save", "Ctrl+S", &saves);
        auto* edit = new TMenuItem(nullptr);
        edit->SetCaption("&Edit");
        menu->Items().Add(edit);
        item(*edit, "&Copy", "Ctrl+C", &copies)->SetEnabled(false);
        auto* tools = new TMenuItem(nullptr);
        tools->SetCaption("&Tools");
        tools->SetEnabled(false);
        menu->Items().Add(tools);
        item(*tools, "&Options", "", &copies);
        form->SetMenu(menu);
        plat::AddWindowShortcut(*form, "F1", [this] { ++helps; });
        holder = new TPanel(form);
        holder->SetParent(form);
        holder->SetBounds(20, 20, 200, 150);
        form->Show();
        form->activateWindow();
        ASSERT_TRUE(Within([&] { return QApplication::activeWindow() == form; })) << "the window comes up active";
        ASSERT_NO_FATAL_FAILURE(WaitForTheWindowManager());
        host = std::make_unique<plat::ForeignWindowHost>(*holder);
        other = std::make_unique<ForeignClient>(host->WindowId(), 200, 150);
    }
    void TearDown() override {
        other.reset();
        host.reset();
        delete form;
    }

    void Type(const std::string& key) { ASSERT_TRUE(XInput("key " + key)); }

    // Waits until the window manager has answered all that our window asked
    // of it so far. Its activation is among that: answered late (on a loaded
    // machine), it would give our window the focus again after the foreign
    // window took it. The manager answers in order, and a state set and
    // cleared again shows on the window.
    void WaitForTheWindowManager() {
        xcb_connection_t* c = plat::X11Connection();
        const auto window = xcb_window_t(form->NativeWindowId());
        auto atom = [c](const char* name) {
            auto* r = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::uint16_t(std::strlen(name)), name), nullptr);
            const xcb_atom_t a = r ? r->atom : XCB_NONE;
            std::free(r);
            return a;
        };
        const xcb_atom_t state = atom("_NET_WM_STATE"), above = atom("_NET_WM_STATE_ABOVE");
        auto isAbove = [&] {
            auto* r = xcb_get_property_reply(c, xcb_get_property(c, 0, window, state, XCB_ATOM_ATOM, 0, 64), nullptr);
            bool on = false;
            if (r) {
                const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(r));
                const auto* end = atoms + xcb_get_property_value_length(r) / int(sizeof(xcb_atom_t));
                on = std::find(atoms, end, above) != end;
            }
            std::free(r);
            return on;
        };
        for (const bool on : {true, false}) {
            xcb_client_message_event_t e{};
            e.response_type = XCB_CLIENT_MESSAGE;
            e.format = 32;
            e.window = window;
            e.type = state;
            e.data.data32[0] = on ? 1 : 0;  // add, remove
            e.data.data32[1] = above;
            e.data.data32[3] = 1;  // from an application
            xcb_send_event(c, 0, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                           reinterpret_cast<const char*>(&e));
            xcb_flush(c);
            ASSERT_TRUE(Within([&] { return isAbove() == on; })) << "the window manager did not answer";
        }
    }

    TForm* form = nullptr;
    TPanel* holder = nullptr;
    std::unique_ptr<plat::ForeignWindowHost> host;
    std::unique_ptr<ForeignClient> other;
    int saves = 0, copies = 0, helps = 0;
};

}  // namespace

TEST_F(ForeignWindowTest, TheWindowsKeysReachItOverTheForeignWindowAndOtherKeysGoOn) {
    EXPECT_GE(host->GrabbedKeys(), 3);
    // The pointer rests over the foreign window while our window has the
    // keyboard: the display would give every key to the foreign window.
    ASSERT_TRUE(XInput("mousemove " + other->Middle()));
    Type("a");
    EXPECT_TRUE(Within([&] { return other->Got(kA); })) << "a key no shortcut uses goes on";

    struct Case {
        const char* key;
        std::uint32_t sym;
        int* runs;
        const char* what;
    };
    const Case cases[] = {{"ctrl+s", kS, &saves, "a menu item's key"},
                          {"F1", kF1, &helps, "the window's own key"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        const int before = *k.runs;
        Type(k.key);
        EXPECT_TRUE(Within([&] { return *k.runs == before + 1; }));
        EXPECT_FALSE(other->Got(k.sym)) << "nor does it reach the foreign window";
    }
    // With a lock on, the key is the same shortcut.
    for (const char* lock : {"Caps_Lock", "Num_Lock"}) {
        SCOPED_TRACE(lock);
        Type(lock);
        Type("ctrl+s");
        const int before = saves;
        EXPECT_TRUE(Within([&] { return saves == before + 1; }));
        Type(lock);
    }
    EXPECT_FALSE(other->Got(kS));

    // A disabled item does not use its key: the foreign window gets it.
    Type("ctrl+c");
    EXPECT_TRUE(Within([&] { return other->Got(kC); }));
    EXPECT_EQ(copies, 0);
    // Another modifier makes another key.
    other->keys.clear();
    const int before = saves;
    Type("ctrl+shift+s");
    EXPECT_TRUE(Within([&] { return other->Got(kS); }));
    EXPECT_EQ(saves, before);
}

TEST_F(ForeignWindowTest, TheKeysReachItWhileTheForeignWindowHasTheFocusAndNoLongerOnceTheHostGoes) {
    // The pointer away from it, over our window.
    ASSERT_TRUE(XInput("mousemove --window " + std::to_string(form->NativeWindowId()) + " 350 250"));
    other->TakeFocus();
    Type("ctrl+s");
    EXPECT_TRUE(Within([&] { return saves == 1; }));
    Type("a");
    EXPECT_TRUE(Within([&] { return other->Got(kA); }));
    EXPECT_FALSE(other->Got(kS));

    host.reset();
    Type("ctrl+s");
    EXPECT_TRUE(Within([&] { return other->Got(kS); })) << "the grabs went with the host";
    EXPECT_EQ(saves, 1);
}

// While another control of the window has the focus, every key typed with
// the pointer over the foreign window is that control's, as if typed anywhere
// else in the window, and the window's keys work as they do there. A press in
// the foreign window gives it the keys, the very next one included (typed
// before the program has seen to the press); a click on the control takes
// them back.
TEST_F(ForeignWindowTest, WhileAnotherControlHasTheFocusTheKeysOverTheForeignWindowAreThatControls) {
    auto* edit = new TEdit(form);
    edit->SetParent(form);
    edit->SetBounds(250, 20, 120, 21);
    auto clickEdit = [&] {
        const TPoint at = edit->ClientToScreen({20, 10});
        ASSERT_TRUE(XInput("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y) + " click 1"));
        ASSERT_TRUE(Within([&] { return QApplication::focusWidget() == edit->LineEdit(); }));
    };
    const std::string overForeign = "mousemove " + other->Middle();
    clickEdit();
    Type("1");
    ASSERT_TRUE(XInput(overForeign));
    Type("0");
    Type("ctrl+s");
    Type("F1");
    EXPECT_TRUE(Within([&] { return edit->Text() == "10" && saves == 1 && helps == 1; }))
        << "\"" << edit->Text() << "\", saves " << saves << ", helps " << helps;
    other->Receive();
    EXPECT_TRUE(other->keys.empty()) << "a key reached the foreign window";

    // The press and the key right behind it reach the program together.
    ASSERT_TRUE(XInput(overForeign + " click 1 key a"));
    EXPECT_TRUE(Within([&] { return other->Got(kA); })) << "the key right after the press";
    Type("b");
    EXPECT_TRUE(Within([&] { return other->Got(kB); }));
    EXPECT_EQ(QApplication::focusWidget(), holder);
    EXPECT_EQ(edit->Text(), "10");

    clickEdit();
    ASSERT_TRUE(XInput(overForeign));
    Type("5");
    EXPECT_TRUE(Within([&] { return edit->Text() == "105"; })) << edit->Text();
    // Also while the foreign window has taken the display's focus itself.
    other->TakeFocus();
    Type("7");
    EXPECT_TRUE(Within([&] { return edit->Text() == "1057"; })) << edit->Text();
    EXPECT_FALSE(other->Got(k5));
    EXPECT_FALSE(other->Got(k7));
}

namespace {
// Counts the toolkit's internal shortcut events that reach a shortcut.
class ShortcutEvents : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Shortcut && qobject_cast<QShortcut*>(o)) ++count;
        return false;
    }
};
}  // namespace

// Over the foreign window a shortcut runs through its public signal, as the
// toolkit runs it, not through a shortcut event made up outside the toolkit's
// shortcut map (a debug toolkit stops on one whose id it never gave). Over
// our own window the toolkit itself runs the same key through its event.
TEST_F(ForeignWindowTest, AKeyOverTheForeignWindowRunsItsShortcutWithoutAShortcutEvent) {
    ShortcutEvents events;
    qApp->installEventFilter(&events);
    ASSERT_TRUE(XInput("mousemove --window " + std::to_string(form->NativeWindowId()) + " 350 250"));
    Type("ctrl+s");
    EXPECT_TRUE(Within([&] { return saves == 1; })) << "typed into our own window";
    EXPECT_EQ(events.count, 1) << "the toolkit's own way, which the probe sees";

    ASSERT_TRUE(XInput("mousemove " + other->Middle()));
    Type("ctrl+s");
    Type("F1");
    EXPECT_TRUE(Within([&] { return saves == 2 && helps == 1; }));
    EXPECT_EQ(events.count, 1);
    EXPECT_FALSE(other->Got(kS));
    EXPECT_FALSE(other->Got(kF1));
    qApp->removeEventFilter(&events);
}

// Alt with the letter of a menu of the bar opens that menu over the foreign
// window, as it does over our own controls; the open menu holds the keyboard,
// so the keys that follow (a letter of an item, Escape) are its own. Alt with
// the letter of a disabled menu, or of none, goes on.
TEST_F(ForeignWindowTest, AMenusAltLetterOverTheForeignWindowOpensThatMenu) {
    ASSERT_TRUE(XInput("mousemove " + other->Middle()));
    auto openMenu = [] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); };
    // Open, and holding the keyboard as far as the toolkit knows: a key that
    // comes before the toolkit has heard of that does not reach the menu's
    // items.
    auto menuHoldsKeys = [&] {
        return openMenu() && openMenu()->isVisible() && QGuiApplication::focusWindow() == openMenu()->windowHandle();
    };
    struct Case {
        const char* key;
        std::uint32_t sym;
        const char* menu;
    };
    const Case cases[] = {{"alt+f", kF, "&File"}, {"alt+e", kE, "&Edit"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Type(c.key);
        ASSERT_TRUE(Within(menuHoldsKeys)) << "no menu opened";
        EXPECT_EQ(openMenu()->title().toStdString(), c.menu);
        Type("Escape");
        EXPECT_TRUE(Within([&] { return !openMenu(); })) << "Escape closes the menu";
        EXPECT_FALSE(other->Got(c.sym));
        EXPECT_FALSE(other->Got(kEscape)) << "the open menu had the keyboard";
    }

    // The letter of an item of the open menu runs the item.
    Type("alt+f");
    ASSERT_TRUE(Within(menuHoldsKeys));
    Type("s");
    EXPECT_TRUE(Within([&] { return saves == 1 && !openMenu(); }));
    EXPECT_FALSE(other->Got(kS));

    for (const auto& [key, sym] : {std::pair{"alt+t", kT}, std::pair{"alt+q", kQ}}) {
        SCOPED_TRACE(key);
        Type(key);
        EXPECT_TRUE(Within([&] { return other->Got(sym); })) << "goes on to the foreign window";
        EXPECT_FALSE(openMenu());
    }
    EXPECT_EQ(copies, 0);
}

namespace {
std::vector<QWidget*> g_pressed;
void RecordPress(plat::THookEvent event, QWidget* window, std::intptr_t button, std::intptr_t) {
    if (event == plat::hkMouseDown && button == Qt::LeftButton) g_pressed.push_back(window);
}
}  // namespace

TEST_F(ForeignWindowTest, APressInTheForeignWindowIsToldAsAPressOnTheHolderAndGoesOn) {
    auto* other2 = new TPanel(form);  // the control that has the focus before
    other2->SetParent(form);
    other2->SetBounds(250, 20, 100, 100);
    other2->setFocusPolicy(Qt::ClickFocus);
    other2->setFocus();
    ASSERT_TRUE(Within([&] { return QApplication::focusWidget() == other2; }));
    g_pressed.clear();
    plat::RegisterHookUser(&RecordPress, plat::HookSet(plat::hkMouseDown));
    ASSERT_TRUE(XInput("mousemove " + other->Middle() + " click 1"));
    EXPECT_TRUE(Within([&] {
        other->Receive();
        return other->presses == 1 && !g_pressed.empty();
    })) << "the foreign window got the press (" << other->presses << ") and the hooks heard of it";
    plat::UnregisterHookUser(&RecordPress);
    ASSERT_EQ(g_pressed.size(), 1u);
    EXPECT_EQ(g_pressed[0], holder);
    EXPECT_EQ(form->focusWidget(), holder) << "the keyboard is the foreign window's, not the other control's";
}

// Controls with windows of their own on the display (one that holds a
// foreign window, and its siblings, which the toolkit makes native with it in
// an order of its own) lie on the display as they lie among the controls:
// bringing one to the front or sending it back moves its window there too,
// also when it is in its place among the controls already, and making a
// control's window restacks its native siblings.
TEST(ForeignWindowStacking, NativeSiblingsLieOnTheDisplayAsAmongTheControls) {
    if (!OnX11()) GTEST_SKIP() << "needs an X11 display";
    auto* form = new TForm(nullptr);
    form->SetBounds(50, 50, 300, 200);
    auto* below = new TPanel(form);
    below->SetParent(form);
    below->SetBounds(10, 10, 150, 100);
    auto* above = new TPanel(form);
    above->SetParent(form);
    above->SetBounds(60, 40, 150, 100);
    auto* holder = new TPanel(form);
    holder->SetParent(above);
    holder->SetBounds(5, 5, 50, 50);
    form->Show();
    QApplication::processEvents();
    const auto low = xcb_window_t(below->NativeWindowId()), high = xcb_window_t(above->NativeWindowId());

    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    ASSERT_TRUE(x11);
    xcb_connection_t* c = x11->connection();
    auto order = [&] {
        // Bottom first, as the display stacks them.
        std::vector<xcb_window_t> out;
        auto* r = xcb_query_tree_reply(c, xcb_query_tree(c, xcb_window_t(form->NativeWindowId())), nullptr);
        const xcb_window_t* kids = xcb_query_tree_children(r);
        for (int i = 0; i < xcb_query_tree_children_length(r); ++i)
            if (kids[i] == low || kids[i] == high) out.push_back(kids[i]);
        std::free(r);
        return out;
    };
    // The display's order turned against the controls' (as the toolkit may
    // leave it): the lower control's window on top.
    auto misstack = [&] {
        const std::uint32_t mode = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(c, low, XCB_CONFIG_WINDOW_STACK_MODE, &mode);
        ASSERT_EQ(order(), (std::vector<xcb_window_t>{high, low}));
    };
    const std::vector<xcb_window_t> asControls{low, high};
    EXPECT_EQ(order(), asControls);

    misstack();
    above->BringToFront();
    EXPECT_EQ(order(), asControls) << "brought to the front where it was already";
    misstack();
    below->SendToBack();
    EXPECT_EQ(order(), asControls) << "sent back where it was already";
    misstack();
    holder->NativeWindowId();
    EXPECT_EQ(order(), asControls) << "a window made for a control restacks its native siblings";
    delete form;
}
