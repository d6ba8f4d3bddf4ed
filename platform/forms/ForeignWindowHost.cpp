#include "platform/forms/ForeignWindowHost.h"

#include <QAbstractNativeEventFilter>
#include <QApplication>
#include <QKeySequence>
#include <QMenuBar>
#include <QPointer>
#include <QShortcut>
#include <QWidget>

#include <xcb/xcb.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <exception>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/forms/Controls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/MainMenu.h"
#include "platform/forms/WindowHooks.h"
#include "platform/forms/X11Connection.h"

namespace plat {
namespace {

// The modifiers a shortcut names; the locks do not change it.
constexpr std::uint16_t kShift = XCB_MOD_MASK_SHIFT;
constexpr std::uint16_t kControl = XCB_MOD_MASK_CONTROL;
constexpr std::uint16_t kAlt = XCB_MOD_MASK_1;
constexpr std::uint16_t kMeta = XCB_MOD_MASK_4;
constexpr std::uint16_t kNamed = kShift | kControl | kAlt | kMeta;

// The display's symbol of a key as the toolkit names it; 0 for one that no
// window of ours uses as a shortcut.
std::uint32_t KeySym(int key) {
    if (key >= 0x20 && key <= 0x7e) return static_cast<std::uint32_t>(std::tolower(key));
    if (key >= Qt::Key_F1 && key <= Qt::Key_F35) return 0xffbe + static_cast<std::uint32_t>(key - Qt::Key_F1);
    switch (key) {
        case Qt::Key_Escape: return 0xff1b;
        case Qt::Key_Tab: return 0xff09;
        case Qt::Key_Backspace: return 0xff08;
        case Qt::Key_Return: return 0xff0d;
        case Qt::Key_Enter: return 0xff8d;
        case Qt::Key_Insert: return 0xff63;
        case Qt::Key_Delete: return 0xffff;
        case Qt::Key_Home: return 0xff50;
        case Qt::Key_End: return 0xff57;
        case Qt::Key_Left: return 0xff51;
        case Qt::Key_Up: return 0xff52;
        case Qt::Key_Right: return 0xff53;
        case Qt::Key_Down: return 0xff54;
        case Qt::Key_PageUp: return 0xff55;
        case Qt::Key_PageDown: return 0xff56;
        default: return 0;
    }
}

std::uint16_t ModifierMask(Qt::KeyboardModifiers m) {
    std::uint16_t mask = 0;
    if (m & Qt::ShiftModifier) mask |= kShift;
    if (m & Qt::ControlModifier) mask |= kControl;
    if (m & Qt::AltModifier) mask |= kAlt;
    if (m & Qt::MetaModifier) mask |= kMeta;
    return mask;
}

// The display's keyboard: which key codes give a symbol.
class KeyboardMap {
public:
    explicit KeyboardMap(xcb_connection_t* c) {
        const xcb_setup_t* setup = xcb_get_setup(c);
        first_ = setup->min_keycode;
        const int count = setup->max_keycode - setup->min_keycode + 1;
        if (auto* r = xcb_get_keyboard_mapping_reply(c, xcb_get_keyboard_mapping(c, first_, std::uint8_t(count)),
                                                     nullptr)) {
            perCode_ = r->keysyms_per_keycode;
            const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(r);
            syms_.assign(syms, syms + xcb_get_keyboard_mapping_keysyms_length(r));
            std::free(r);
        }
    }

    std::vector<xcb_keycode_t> Codes(std::uint32_t sym) const {
        std::vector<xcb_keycode_t> codes;
        if (!perCode_) return codes;
        for (std::size_t i = 0; i < syms_.size(); ++i)
            if (syms_[i] == sym) {
                const auto code = xcb_keycode_t(first_ + i / perCode_);
                if (std::find(codes.begin(), codes.end(), code) == codes.end()) codes.push_back(code);
            }
        return codes;
    }

private:
    xcb_keycode_t first_ = 0;
    int perCode_ = 0;
    std::vector<xcb_keysym_t> syms_;
};

std::string KeyText(const QKeySequence& key) { return key.toString(QKeySequence::PortableText).toStdString(); }

// The window's own keys: the shortcuts that belong to the window itself (its
// menu's and those of AddWindowShortcut), not those of controls inside it.
std::vector<QShortcut*> WindowShortcuts(QWidget* window) {
    std::vector<QShortcut*> out;
    for (QObject* o : window->children())
        if (auto* s = qobject_cast<QShortcut*>(o); s && s->context() != Qt::WidgetShortcut) out.push_back(s);
    return out;
}

TMainMenu* MenuOf(QWidget* window) {
    auto* form = dynamic_cast<TForm*>(window);
    return form ? form->Menu() : nullptr;
}

// Every key the window acts on: its own shortcuts and the Alt+letter keys of
// its menu bar.
std::vector<QKeySequence> WindowKeys(QWidget* window) {
    std::vector<QKeySequence> keys;
    for (QShortcut* s : WindowShortcuts(window)) keys.push_back(s->key());
    if (TMainMenu* menu = MenuOf(window))
        for (const std::string& key : menu->MenuKeys()) keys.emplace_back(QString::fromStdString(key));
    return keys;
}

Qt::MouseButton QtButton(int button) {
    switch (button) {
        case 1: return Qt::LeftButton;
        case 2: return Qt::MiddleButton;
        case 3: return Qt::RightButton;
        default: return Qt::NoButton;
    }
}

}  // namespace

class ForeignWindowHost::Grabs {
public:
    Grabs(TWinControl& holder, xcb_connection_t* c, xcb_window_t window)
        : holder_(&holder), c_(c), window_(window) {
        const KeyboardMap map(c);
        std::set<std::pair<xcb_keycode_t, std::uint16_t>> done;
        for (const QKeySequence& key : WindowKeys(holder.window())) {
            if (key.count() != 1) continue;
            const std::uint32_t sym = KeySym(key[0].key());
            if (!sym) continue;
            const std::uint16_t mods = ModifierMask(key[0].keyboardModifiers());
            for (xcb_keycode_t code : map.Codes(sym))
                if (done.insert({code, mods}).second) keys_.push_back({code, mods, key});
        }
        Check(xcb_grab_key_checked(c, 0, window, XCB_MOD_MASK_ANY, XCB_GRAB_ANY, XCB_GRAB_MODE_ASYNC,
                                   XCB_GRAB_MODE_SYNC));
        for (std::uint8_t button = 1; button <= 3; ++button)
            Check(xcb_grab_button_checked(c, 0, window, XCB_EVENT_MASK_BUTTON_PRESS, XCB_GRAB_MODE_SYNC,
                                          XCB_GRAB_MODE_ASYNC, XCB_NONE, XCB_NONE, button, XCB_MOD_MASK_ANY));
        FocusMoved(holder.window()->focusWidget());
        QObject::connect(qApp, &QApplication::focusChanged, &life_,
                         [this](QWidget*, QWidget* now) { FocusMoved(now); });
        Hosts()[window_] = this;
        Filter::Install();
    }

    ~Grabs() {
        Hosts().erase(window_);
        // The grabs go with the window; a window that lives on loses them,
        // on the display by the time the host is gone.
        if (holder_) {
            Check(xcb_ungrab_key_checked(c_, XCB_GRAB_ANY, window_, XCB_MOD_MASK_ANY));
            Check(xcb_ungrab_button_checked(c_, XCB_BUTTON_INDEX_ANY, window_, XCB_MOD_MASK_ANY));
        }
    }

    int Count() const { return int(keys_.size()); }

private:
    struct Key {
        xcb_keycode_t code;
        std::uint16_t mods;
        QKeySequence key;
    };

    // Sees the display's events before the toolkit does.
    class Filter : public QAbstractNativeEventFilter {
    public:
        static void Install() {
            static Filter* filter = nullptr;
            if (filter) return;
            filter = new Filter;
            qApp->installNativeEventFilter(filter);
            QObject::connect(qApp, &QObject::destroyed, [] {
                delete filter;
                filter = nullptr;
            });
        }

        bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
            if (type != "xcb_generic_event_t") return false;
            auto* e = static_cast<xcb_generic_event_t*>(message);
            switch (e->response_type & 0x7f) {
                case XCB_KEY_PRESS: {
                    auto* k = reinterpret_cast<xcb_key_press_event_t*>(e);
                    Grabs* g = Find(k->event);
                    return g && g->KeyPressed(*k);
                }
                case XCB_KEY_RELEASE: {
                    auto* k = reinterpret_cast<xcb_key_release_event_t*>(e);
                    Grabs* g = Find(k->event);
                    return g && g->KeyReleased(*k);
                }
                case XCB_BUTTON_PRESS: {
                    auto* b = reinterpret_cast<xcb_button_press_event_t*>(e);
                    Grabs* g = Find(b->event);
                    return g && g->ButtonPressed(*b);
                }
                default: return false;
            }
        }
    };

    static std::map<xcb_window_t, Grabs*>& Hosts() {
        static std::map<xcb_window_t, Grabs*> hosts;
        return hosts;
    }
    static Grabs* Find(xcb_window_t w) {
        auto it = Hosts().find(w);
        return it == Hosts().end() ? nullptr : it->second;
    }

    // Waits until the display has done the request. An error is no failure:
    // another client may hold the same grab, and those keys or buttons stay
    // its own.
    void Check(xcb_void_cookie_t cookie) { std::free(xcb_request_check(c_, cookie)); }

    // The foreign window has the keys from a press in it (or while no
    // control of the window has the focus) until the focus goes to another
    // control. The menu bar takes the focus only while it is used from the
    // keyboard, and gives it back.
    void FocusMoved(const QWidget* now) {
        if (holder_ && now && now->window() == holder_->window() && !qobject_cast<const QMenuBar*>(now))
            foreignKeys_ = now == holder_ || holder_->isAncestorOf(now);
    }

    // Lets the display go on with the device that an event of a grab holds.
    // Each held event is answered once, in order, so the answer needs no time
    // of its own: the event's time would be too early once the other device
    // is grabbed after it (a key right behind a press), and the display would
    // ignore the answer and hold that device for good.
    void Answer(xcb_allow_t mode) {
        xcb_allow_events(c_, mode, XCB_CURRENT_TIME);
        xcb_flush(c_);
    }

    const Key* Match(xcb_keycode_t code, std::uint16_t state) const {
        for (const Key& k : keys_)
            if (k.code == code && k.mods == (state & kNamed)) return &k;
        return nullptr;
    }

    // What the window would do with the key now, to be run once the display
    // has its answer; empty when it would do nothing.
    std::function<void()> Taker(const QKeySequence& key) const {
        if (!holder_) return {};
        QWidget* top = holder_->window();
        if (!top->isVisible() || !top->isEnabled() || TApplication::ModalShowing() || QApplication::activePopupWidget())
            return {};
        // A menu item's key: the menus that hold the item hear of it first
        // and set its state, as when the key runs it.
        TMainMenu* menu = MenuOf(top);
        const std::string text = KeyText(key);
        if (!menu || !FindShortCut(menu->Items(), text) || menu->ShortCutItem(text)) {
            // Looked for afterwards: those handlers may have rebuilt the menu's shortcuts.
            for (QShortcut* s : WindowShortcuts(top))
                if (s->isEnabled() && s->key() == key)
                    // As the toolkit runs a shortcut: through its signal.
                    return [s = QPointer<QShortcut>(s)] {
                        if (s && s->isEnabled()) Q_EMIT s->activated();
                    };
        }
        // Alt with a menu's letter opens it; the open menu takes the keys
        // that follow, as a pop-up holds the keyboard.
        if (menu && menu->OpensMenu(text))
            return [holder = holder_, text] {
                if (!holder) return;
                if (TMainMenu* m = MenuOf(holder->window())) m->OpenMenu(text);
            };
        return {};
    }

    bool KeyPressed(const xcb_key_press_event_t& e) {
        // A key given back that comes to our window after all: the toolkit's.
        if (e.time == replayedTime_ && e.detail == replayedCode_) return false;
        // The display holds the keyboard until it hears what to do with the
        // key: nothing that could wait (a box) comes before the answer.
        if (!foreignKeys_) {
            // The toolkit's, as if typed anywhere else in the window: it
            // reaches the control that has the focus.
            Answer(XCB_ALLOW_ASYNC_KEYBOARD);
            return false;
        }
        std::function<void()> taker;
        std::exception_ptr failed;
        try {
            if (const Key* key = Match(e.detail, e.state)) taker = Taker(key->key);
        } catch (...) {
            failed = std::current_exception();
        }
        Answer(taker ? XCB_ALLOW_ASYNC_KEYBOARD : XCB_ALLOW_REPLAY_KEYBOARD);
        if (failed) QMetaObject::invokeMethod(qApp, [failed] { HandleException(failed); }, Qt::QueuedConnection);
        if (!taker) {
            replayedTime_ = e.time;
            replayedCode_ = e.detail;
            return true;
        }
        kept_.insert(e.detail);
        // Run once this event is done, as the toolkit runs a key: the
        // command may open a modal window.
        QMetaObject::invokeMethod(qApp, [taker = std::move(taker)] { Guard(taker); }, Qt::QueuedConnection);
        return true;
    }

    bool KeyReleased(const xcb_key_release_event_t& e) {
        // The release of a key the program kept ends its grab; the toolkit
        // never saw the press.
        return kept_.erase(e.detail) > 0;
    }

    bool ButtonPressed(const xcb_button_press_event_t& e) {
        Answer(XCB_ALLOW_REPLAY_POINTER);
        // On our own window (no foreign window under the pointer) the toolkit
        // gets the press as it is given back.
        if (!e.child || !holder_) return true;
        // The keys that come next are the foreign window's already.
        foreignKeys_ = true;
        // Told once this event is done, as the toolkit tells its own presses.
        const Qt::MouseButton button = QtButton(e.detail);
        const TPoint at{e.root_x, e.root_y};
        QMetaObject::invokeMethod(
            holder_.data(),
            [holder = holder_, button, at] {
                Guard([&] {
                    if (!holder) return;
                    holder->setFocus(Qt::MouseFocusReason);
                    NotifyForeignMouseDown(holder, button, at);
                });
            },
            Qt::QueuedConnection);
        return true;
    }

    QPointer<TWinControl> holder_;
    xcb_connection_t* c_;
    xcb_window_t window_;
    std::vector<Key> keys_;
    std::set<xcb_keycode_t> kept_;
    xcb_timestamp_t replayedTime_ = 0;
    xcb_keycode_t replayedCode_ = 0;
    bool foreignKeys_ = true;
    QObject life_;  // the focus is followed while this lives
};

ForeignWindowHost::ForeignWindowHost(TWinControl& holder) : id_(holder.NativeWindowId()) {
    if (xcb_connection_t* c = X11Connection()) grabs_ = std::make_unique<Grabs>(holder, c, xcb_window_t(id_));
}

ForeignWindowHost::~ForeignWindowHost() = default;

int ForeignWindowHost::GrabbedKeys() const { return grabs_ ? grabs_->Count() : 0; }

}  // namespace plat
