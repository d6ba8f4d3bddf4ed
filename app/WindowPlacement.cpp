/*
 * Saves the main window's state and rectangle together with the status bar's visibility, and
 * restores them at a later start. Both functions use the same key and value names, so a change to
 * one needs the same change in the other. Loading corrects the size first, then the position, and
 * applies the window state last.
 */
#include "app/WindowPlacement.h"

#include "app/SettingsKeys.h"
#include "platform/forms/Forms.h"
#include "platform/registry/Registry.h"

namespace {
const char* const kKey = "Main Window";
}

void SaveWindowPlacement(TForm& form, TControl& statusBar) {
    auto& s = plat::Settings();
    const std::string key = sw::SettingsKey(kKey);
    const auto root = plat::RegRoot::CurrentUser;
    // The normal rectangle, not the current one, so a maximized window still remembers the size it
    // returns to.
    TRect r = form.NormalBounds();
    s.CreateKey(root, key);
    s.WriteBool(root, key, "Maximized", form.WindowState() == wsMaximized);
    s.WriteInteger(root, key, "Left", r.Left);
    s.WriteInteger(root, key, "Top", r.Top);
    s.WriteInteger(root, key, "Width", r.Right - r.Left);
    s.WriteInteger(root, key, "Height", r.Bottom - r.Top);
    s.WriteBool(root, key, "StatusBar", statusBar.Visible());
}

void LoadWindowPlacement(TForm& form, TControl& statusBar) {
    auto& s = plat::Settings();
    const std::string key = sw::SettingsKey(kKey);
    const auto root = plat::RegRoot::CurrentUser;
    if (!s.KeyExists(root, key)) {
        form.SetWindowState(wsMaximized);
        return;
    }
    // A value that is missing keeps what the window has.
    int left = s.ReadInteger(root, key, "Left", form.Left());
    int top = s.ReadInteger(root, key, "Top", form.Top());
    int width = s.ReadInteger(root, key, "Width", form.Width());
    int height = s.ReadInteger(root, key, "Height", form.Height());
    // A stored zero or negative size is ignored in favour of the window's present one.
    if (width < 1) width = form.Width();
    if (height < 1) height = form.Height();
    const int w = Screen().Width(), h = Screen().Height();
    // On a 1920-pixel-wide screen a stored 1925 is kept, while 1940 becomes 1920.
    if (width > w + 10) width = w;
    if (height > h + 10) height = h;
    // Needs the corrected width: left 2000 and width 800 on a 1920 screen give (1920 - 800) / 2 =
    // 560.
    if (left > w) left = (w - width) / 2;
    if (top > h) top = (h - height) / 2;
    form.SetBounds(left, top, width, height);
    form.SetWindowState(s.ReadBool(root, key, "Maximized", false) ? wsMaximized : wsNormal);
    // Without a stored integer the status bar keeps its present visibility.
    if (s.ValueType(root, key, "StatusBar") == plat::RegType::Integer)
        statusBar.SetVisible(s.ReadBool(root, key, "StatusBar", true));
}
