/*
 * Mirrors a tree of menu items into a Qt menu bar and a set of window shortcuts. Attach creates
 * the bar and the resize filter and then calls Rebuild; Detach takes them down again. Drop-downs
 * are filled only as they open, from the tree as it then stands. Shortcuts carry their key text
 * and search the tree anew when pressed, with the OnClick of the enclosing menus run on the way.
 */
#include "platform/forms/MainMenu.h"

#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QShortcut>

#include "platform/forms/Forms.h"

namespace {
// Follows the form's size, so the bar always spans the window.
class BarFollower : public QObject {
public:
    explicit BarFollower(TMainMenu& menu) : menu_(menu) {}
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Resize && menu_.Bar() && menu_.Form())
            menu_.Bar()->setGeometry(0, 0, menu_.Form()->QWidget::width(), menu_.BarHeight());
        // The resize is only observed; the form still handles it.
        return false;
    }

private:
    TMainMenu& menu_;
};

// The key that opens the bar's menu under the action: Alt with its caption's
// accelerator, read as the bar itself reads the captions; empty for none.
QKeySequence MenuKey(const QAction* a) { return a->menu() ? QKeySequence::mnemonic(a->text()) : QKeySequence(); }

// The bar's menu that the key opens.
QAction* MenuOfKey(QMenuBar* bar, const std::string& key) {
    if (!bar) return nullptr;
    const QKeySequence wanted(QString::fromStdString(key));
    for (QAction* a : bar->actions()) {
        const QKeySequence mnemonic = MenuKey(a);
        // Captions without an accelerator give an empty sequence, which must not match a key text
        // that also parses to nothing.
        if (!mnemonic.isEmpty() && mnemonic == wanted) return a;
    }
    return nullptr;
}

bool Reachable(const TMenuItem* item) {
    // Every ancestor has to be visible, but only the item itself is tested for being enabled;
    // ShortCutItem tests the menus above it.
    for (const TMenuItem* i = item; i; i = i->Parent())
        if (!i->Visible()) return false;
    return item->Enabled();
}
}  // namespace

namespace plat {
TMenuItem* FindShortCut(TMenuItem& root, const std::string& key) {
    // An item is tested before its children, and those before its next sibling, so the first in
    // that order wins when two share a key. Comparing parsed sequences makes "ctrl+s" match
    // "Ctrl+S". The root's own shortcut isn't looked at.
    for (int i = 0; i < root.Count(); ++i) {
        TMenuItem* item = root.Items(i);
        if (!item->ShortCut().empty() && QKeySequence(QString::fromStdString(item->ShortCut())) ==
                                             QKeySequence(QString::fromStdString(key)))
            return item;
        if (TMenuItem* found = FindShortCut(*item, key)) return found;
    }
    return nullptr;
}
}  // namespace plat

TMainMenu::TMainMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) {}

TMainMenu::~TMainMenu() {
    MarkDestroying();
    // The form has to let go of the menu while the item tree still exists.
    if (form_) form_->SetMenu(nullptr);
    delete items_;
}

int TMainMenu::BarHeight() const { return bar_ ? bar_->sizeHint().height() : 0; }

void TMainMenu::Attach(TForm* form) {
    form_ = form;
    bar_ = new QMenuBar(form);
    // Keeps the bar inside the form on platforms with a global menu bar too, since its geometry is
    // set by hand.
    bar_->setNativeMenuBar(false);
    QObject::connect(bar_, &QMenuBar::triggered, bar_, [](QAction* a) {
        plat::Guard([&] {
            // The action's data is read as a pointer to its item; an action that carries none
            // gives null and is passed over.
            auto* item = static_cast<TMenuItem*>(a->data().value<void*>());
            if (item && item->Enabled()) item->Click();
        });
    });
    filter_ = std::make_unique<BarFollower>(*this);
    form->installEventFilter(filter_.get());
    Rebuild();
    bar_->show();
}

void TMainMenu::Detach() {
    for (QShortcut* s : shortcuts_) delete s;
    shortcuts_.clear();
    if (form_ && filter_) form_->removeEventFilter(filter_.get());
    filter_.reset();
    delete bar_;
    bar_ = nullptr;
    // Cleared last, because removing the filter above needs the form.
    form_ = nullptr;
}

void TMainMenu::PlaceBar() {
    if (bar_ && form_) bar_->setGeometry(0, 0, form_->QWidget::width(), BarHeight());
}

void TMainMenu::Rebuild() {
    if (!bar_) return;
    bar_->clear();
    for (int i = 0; i < items_->Count(); ++i) {
        TMenuItem* item = items_->Items(i);
        // Hidden items get no action, so positions in the bar can differ from indices in the tree.
        if (!item->Visible()) continue;
        QMenu* menu = bar_->addMenu(QString::fromStdString(item->Caption()));
        menu->setEnabled(item->Enabled());
        // The item's OnClick runs before the menu is filled, so the states it sets show at once.
        // The item pointer is held here, so call Rebuild after changing the tree.
        QObject::connect(menu, &QMenu::aboutToShow, menu, [menu, item] {
            plat::Guard([&] {
                item->Click();
                plat::FillQtMenu(*menu, *item);
            });
        });
    }
    PlaceBar();

    for (QShortcut* s : shortcuts_) delete s;
    shortcuts_.clear();
    // Walks the whole tree, hidden and disabled items included, because their state is judged when
    // the key is pressed.
    std::vector<TMenuItem*> stack{items_};
    while (!stack.empty()) {
        TMenuItem* parent = stack.back();
        stack.pop_back();
        for (int i = 0; i < parent->Count(); ++i) {
            TMenuItem* item = parent->Items(i);
            stack.push_back(item);
            if (item->ShortCut().empty()) continue;
            auto* sc = new QShortcut(QKeySequence(QString::fromStdString(item->ShortCut())), form_);
            sc->setContext(Qt::WindowShortcut);
            // The handler keeps the key rather than the item, so it doesn't depend on the item
            // still existing.
            std::string key = item->ShortCut();
            QObject::connect(sc, &QShortcut::activated, sc, [this, key] { plat::Guard([&] { PerformShortCut(key); }); });
            shortcuts_.push_back(sc);
        }
    }
}

bool TMainMenu::PerformShortCut(const std::string& key) {
    TMenuItem* item = ShortCutItem(key);
    if (!item) return false;
    item->Click();
    return true;
}

TMenuItem* TMainMenu::ShortCutItem(const std::string& key) {
    TMenuItem* item = plat::FindShortCut(*items_, key);
    if (!item) return nullptr;
    // The menus that hold the item hear of it first, outermost first, as when
    // they open: their handlers set the states of what they hold.
    std::vector<TMenuItem*> chain;
    // Inserting at the front turns the walk upwards into outermost first: for an item under File,
    // Export the chain is File, then Export. The root is left out.
    for (TMenuItem* p = item->Parent(); p && p != items_; p = p->Parent()) chain.insert(chain.begin(), p);
    for (TMenuItem* p : chain) {
        // Tested just before each click, since the handler of an outer menu may have changed an
        // inner one. The outer handlers have run by then, even if nothing is found.
        if (!p->Visible() || !p->Enabled()) return nullptr;
        p->Click();
    }
    // A handler may have rebuilt the menu.
    item = plat::FindShortCut(*items_, key);
    // The item's own state counts only now, after the handlers had their chance to set it.
    return item && Reachable(item) ? item : nullptr;
}

std::vector<std::string> TMainMenu::MenuKeys() const {
    std::vector<std::string> keys;
    if (!bar_) return keys;
    for (QAction* a : bar_->actions()) {
        const QKeySequence mnemonic = MenuKey(a);
        if (!mnemonic.isEmpty()) keys.push_back(mnemonic.toString(QKeySequence::PortableText).toStdString());
    }
    return keys;
}

bool TMainMenu::OpensMenu(const std::string& key) const {
    QAction* a = MenuOfKey(bar_, key);
    // A match implies that the bar exists, so it may be used after the first test.
    return a && bar_->isVisible() && a->isVisible() && a->isEnabled();
}

bool TMainMenu::OpenMenu(const std::string& key) {
    if (!OpensMenu(key)) return false;
    // The bar opens the menu (which fills it from the tree and takes the
    // keyboard as any pop-up does).
    bar_->setActiveAction(MenuOfKey(bar_, key));
    return true;
}
