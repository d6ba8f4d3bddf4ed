/*
 * A tree of menu items is kept here and turned into a Qt menu whenever one opens.
 * TPopupMenu::Popup first lets OnPopup adjust the tree, then asks either the installed presenter
 * or a QMenu filled by FillQtMenu for a choice, and finally clicks the chosen item. Each Qt action
 * carries a pointer to its item, which is how a choice finds its way back. Sub-items belong to
 * their parent item, which deletes them, while Remove hands an item back to the caller.
 */
#include "platform/forms/Menus.h"

#include <QAction>
#include <QKeyEvent>
#include <QPointer>
#include <QMenu>
#include <QString>

#include <algorithm>

namespace {
// Holds the one presenter that Popup and ScopedMenuPresenter share. An empty function, the initial
// state, means that a real Qt menu is shown.
plat::MenuPresenter& Presenter() {
    static plat::MenuPresenter p;
    return p;
}
}  // namespace

TMenuItem::TMenuItem(TComponent* owner) : TComponent(owner) {}

TMenuItem::~TMenuItem() {
    MarkDestroying();
    // The sub-items go first, then this item leaves its parent's list so that no dangling pointer
    // stays there.
    Clear();
    if (parent_) parent_->Remove(this);
}

int TMenuItem::IndexOf(const TMenuItem* item) const {
    auto it = std::find(items_.begin(), items_.end(), item);
    return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

void TMenuItem::Add(TMenuItem* item) { Insert(Count(), item); }

void TMenuItem::Insert(int index, TMenuItem* item) {
    if (!item || item == this) return;
    // Leaving the old parent comes before the clamp, because a move within the same parent
    // shortens the list. With three items, moving the first to index 3 leaves two, so the index
    // becomes 2 and the item lands last.
    if (item->parent_) item->parent_->Remove(item);
    index = std::clamp(index, 0, Count());
    items_.insert(items_.begin() + index, item);
    item->parent_ = this;
}

void TMenuItem::Remove(TMenuItem* item) {
    auto it = std::find(items_.begin(), items_.end(), item);
    if (it == items_.end()) return;
    items_.erase(it);
    item->parent_ = nullptr;
}

void TMenuItem::Delete(int index) {
    if (index >= 0 && index < Count()) Remove(items_[static_cast<std::size_t>(index)]);
}

void TMenuItem::Clear() {
    while (!items_.empty()) {
        TMenuItem* item = items_.back();
        // The item is unlinked before it is deleted; otherwise its destructor would call Remove on
        // the list being emptied here.
        items_.pop_back();
        item->parent_ = nullptr;
        delete item;
    }
}

void TMenuItem::Click() {
    if (OnClick) OnClick(this);
}

TPopupMenu::TPopupMenu(TComponent* owner) : TComponent(owner), items_(new TMenuItem(nullptr)) {}
TPopupMenu::~TPopupMenu() { delete items_; }

namespace {
// Sees the Escape that dismisses a menu.
class EscapeWatch : public QObject {
public:
    bool pressed = false;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Escape) pressed = true;
        // The key is only noted and still reaches the menu, which closes itself on it.
        return false;
    }
};
}  // namespace

void TPopupMenu::Popup(int x, int y) {
    escaped_ = false;
    // Runs before the menu is built and measured, so items the handler adds, hides or renames show
    // up in this very opening.
    if (OnPopup) OnPopup(this);
    TMenuItem* chosen = nullptr;
    if (Presenter()) {
        chosen = Presenter()(*this, x, y);
    } else {
        QMenu menu;
        plat::FillQtMenu(menu, *items_);
        int w = menu.sizeHint().width();
        // The point becomes the menu's right edge or middle: at x 500 with a width of 120, paRight
        // opens at 380 and paCenter at 440.
        if (alignment_ == paRight) x -= w;
        else if (alignment_ == paCenter) x -= w / 2;
        // A window holding the keyboard (a drop-down grid) lends it to its menu.
        QPointer<QWidget> grabber = QWidget::keyboardGrabber();
        if (grabber) grabber->releaseKeyboard();
        EscapeWatch escape;
        menu.installEventFilter(&escape);
        QAction* a = menu.exec(QPoint(x, y));
        // The handler of a sub-menu may have hidden or destroyed the window meanwhile; the
        // QPointer is then null, and a hidden window does not get the keyboard back.
        if (grabber && grabber->isVisible()) grabber->grabKeyboard();
        if (a) chosen = static_cast<TMenuItem*>(a->data().value<void*>());
        else escaped_ = escape.pressed;
    }
    // Clicked only after the QMenu is gone and the keyboard is back with its window, so a handler
    // can open windows or menus of its own. The Enabled test also covers a presenter that returns
    // a disabled item.
    if (chosen && chosen->Enabled()) chosen->Click();
}

namespace plat {
void FillQtMenu(QMenu& menu, TMenuItem& parent) {
    // A sub-menu is filled again each time it opens, so the entries of the last opening must go
    // first.
    menu.clear();
    for (int i = 0; i < parent.Count(); ++i) {
        TMenuItem* item = parent.Items(i);
        if (!item->Visible()) continue;
        if (item->IsLine()) {
            menu.addSeparator();
            continue;
        }
        QString text = QString::fromStdString(item->Caption());
        if (item->Count() > 0) {
            QMenu* sub = menu.addMenu(text);
            sub->setEnabled(item->Enabled());
            // A sub-menu's item clicks as it opens, so its handler can set
            // the states of what it holds.
            QObject::connect(sub, &QMenu::aboutToShow, sub, [sub, item] {
                Guard([&] {
                    item->Click();
                    FillQtMenu(*sub, *item);
                });
            });
            continue;
        }
        // The key is shown beside the caption; the window's shortcut runs it.
        if (!item->ShortCut().empty()) text += '\t' + QString::fromStdString(item->ShortCut());
        QAction* a = menu.addAction(text);
        a->setEnabled(item->Enabled());
        if (item->Checked()) {
            a->setCheckable(true);
            a->setChecked(true);
        }
        if (item->Default()) {
            QFont f = a->font();
            f.setBold(true);
            a->setFont(f);
        }
        // Popup reads this pointer back after exec. Nothing here connects the action to Click, so
        // the code that shows the menu has to run the item.
        a->setData(QVariant::fromValue(static_cast<void*>(item)));
    }
}

// Keeps the presenter it replaces and puts it back at the end. Nested scopes must therefore end in
// reverse order, or an outer presenter would be restored too early.
ScopedMenuPresenter::ScopedMenuPresenter(MenuPresenter p) : previous_(Presenter()) { Presenter() = std::move(p); }
ScopedMenuPresenter::~ScopedMenuPresenter() { Presenter() = std::move(previous_); }
}  // namespace plat

bool MenuCaptionLess(const std::string& a, const std::string& b) {
    // Both captions are lowered first, so "open" and "Open" compare equal and neither sorts before
    // the other.
    return QString::localeAwareCompare(QString::fromStdString(a).toLower(), QString::fromStdString(b).toLower()) < 0;
}
