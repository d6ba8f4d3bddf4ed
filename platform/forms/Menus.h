#pragma once
// Menu items and pop-up menus. The item tree is ours; a Qt menu is built from
// it each time it opens, so the tree can change freely in between.
#include <functional>
#include <string>
#include <vector>

#include "platform/forms/Controls.h"

class QMenu;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* owner);
    ~TMenuItem() override;  // frees the sub-items

    const std::string& Caption() const { return caption_; }
    void SetCaption(const std::string& s) { caption_ = s; }
    bool IsLine() const { return caption_ == "-"; }
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool v) { enabled_ = v; }
    bool Visible() const { return visible_; }
    void SetVisible(bool v) { visible_ = v; }
    bool Checked() const { return checked_; }
    void SetChecked(bool v) { checked_ = v; }
    bool Default() const { return default_; }  // shown in bold
    void SetDefault(bool v) { default_ = v; }
    const std::string& Hint() const { return hint_; }
    void SetHint(const std::string& s) { hint_ = s; }
    // The key that runs the item from its window, in the portable text form
    // ("Ctrl+N", "Del", "F4"); empty for none.
    const std::string& ShortCut() const { return shortCut_; }
    void SetShortCut(const std::string& s) { shortCut_ = s; }

    int Count() const { return static_cast<int>(items_.size()); }
    TMenuItem* Items(int i) const { return items_.at(static_cast<std::size_t>(i)); }
    TMenuItem* Parent() const { return parent_; }
    int IndexOf(const TMenuItem* item) const;
    void Add(TMenuItem* item);
    void Insert(int index, TMenuItem* item);
    void Remove(TMenuItem* item);  // detaches without freeing
    void Delete(int index);        // detaches without freeing
    void Clear();                  // frees every sub-item

    TNotifyEvent OnClick;
    // Fires OnClick (a sub-menu's item clicks when the sub-menu opens).
    virtual void Click();

private:
    std::string caption_, hint_, shortCut_;
    bool enabled_ = true, visible_ = true, checked_ = false, default_ = false;
    TMenuItem* parent_ = nullptr;
    std::vector<TMenuItem*> items_;
};

// Whether caption a sorts before caption b in a menu: regardless of case, in
// the order of the user's language.
bool MenuCaptionLess(const std::string& a, const std::string& b);

// Where a pop-up menu opens against its point: to the right of it (paLeft),
// to the left of it (paRight) or centred on it.
enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TComponent {
public:
    explicit TPopupMenu(TComponent* owner);
    ~TPopupMenu() override;

    TMenuItem& Items() { return *items_; }
    bool AutoPopup() const { return autoPopup_; }
    void SetAutoPopup(bool v) { autoPopup_ = v; }
    TPopupAlignment Alignment() const { return alignment_; }
    void SetAlignment(TPopupAlignment a) { alignment_ = a; }
    TComponent* PopupComponent() const { return popupComponent_; }
    void SetPopupComponent(TComponent* c) { popupComponent_ = c; }

    TNotifyEvent OnPopup;
    // Shows the menu at the screen point and runs the chosen item's Click.
    // While it is open the keys go to the menu, even from a window that holds
    // the keyboard.
    void Popup(int x, int y);
    // The last Popup was dismissed with Escape.
    bool Escaped() const { return escaped_; }

private:
    TMenuItem* items_;
    bool escaped_ = false;
    bool autoPopup_ = true;
    TPopupAlignment alignment_ = paLeft;
    TComponent* popupComponent_ = nullptr;
};

namespace plat {
// Builds the Qt menu of an item's sub-items (used by pop-up and main menus).
void FillQtMenu(QMenu& menu, TMenuItem& parent);

// Who shows pop-up menus: by default a Qt menu. Tests install their own,
// which returns the item to choose (or nullptr) without showing anything.
using MenuPresenter = std::function<TMenuItem*(TPopupMenu& menu, int x, int y)>;
class ScopedMenuPresenter {
public:
    explicit ScopedMenuPresenter(MenuPresenter p);
    ~ScopedMenuPresenter();
    ScopedMenuPresenter(const ScopedMenuPresenter&) = delete;
    ScopedMenuPresenter& operator=(const ScopedMenuPresenter&) = delete;

private:
    MenuPresenter previous_;
};
}  // namespace plat
