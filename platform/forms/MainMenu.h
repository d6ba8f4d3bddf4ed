#pragma once
// A form's main menu: the menu bar at the top of the window, built from an
// item tree. The bar shows the visible top-level items; each drop-down is
// built from the tree when it opens (after the top-level item's OnClick, so a
// handler can set the states of what it holds). Items with a shortcut run
// from their key anywhere in the form while they are enabled, and Alt with a
// top-level caption's accelerator ("&File": Alt+F) opens that menu.
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Menus.h"

class QMenuBar;
class QShortcut;
class TForm;

class TMainMenu : public TComponent {
public:
    explicit TMainMenu(TComponent* owner);
    ~TMainMenu() override;

    TMenuItem& Items() { return *items_; }
    // Re-reads the top-level items and the shortcuts; call after changing the tree.
    void Rebuild();
    TForm* Form() const { return form_; }
    // The height the bar takes at the top of its form (0 while on none).
    int BarHeight() const;
    QMenuBar* Bar() const { return bar_; }
    // Runs the enabled, visible item with this shortcut, as its key does,
    // after the OnClick of each menu that holds it (outermost first, as when
    // they open, so that they can set its state); false when there is none.
    bool PerformShortCut(const std::string& key);
    // The item that the key would run now: the menus that hold it hear of it
    // as above; nullptr when no enabled, visible item has the shortcut.
    TMenuItem* ShortCutItem(const std::string& key);
    // The Alt+letter keys that open the bar's menus ("Alt+F" for "&File").
    std::vector<std::string> MenuKeys() const;
    // Whether the key would open one of the bar's menus now: the bar shows
    // and that menu is enabled.
    bool OpensMenu(const std::string& key) const;
    // Opens the bar's menu whose key this is, as the key does; the open menu
    // takes the keys that follow. False when the key would open none.
    bool OpenMenu(const std::string& key);

private:
    friend class TForm;
    void Attach(TForm* form);
    void Detach();
    void PlaceBar();

    TMenuItem* items_;
    TForm* form_ = nullptr;
    QMenuBar* bar_ = nullptr;
    std::unique_ptr<QObject> filter_;
    std::vector<QShortcut*> shortcuts_;
};

namespace plat {
// The item of a tree (depth first) whose shortcut is `key`, or nullptr.
TMenuItem* FindShortCut(TMenuItem& root, const std::string& key);
}
