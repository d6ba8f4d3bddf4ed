/*
 * Keeps a short list of paths in memory between two visits to the settings store. The constructor
 * reads the numbered values in order and closes any gaps, Add reorders the list, and BuildMenu and
 * Entry share the index that a menu item carries in its Tag. Save runs from the destructor, so
 * changes reach the store at the latest then.
 */
#include "app/KWReloadManager.h"

#include <algorithm>

#include "platform/registry/Registry.h"

namespace {
std::string ValueName(int i) { return "File_" + std::to_string(i); }

// A '&' in a path is a letter of it, not a menu mnemonic.
std::string MenuText(const std::string& s) {
    std::string out;
    for (char c : s) {
        // Doubling the sign makes the menu show one, so "A&B" becomes "A&&B".
        if (c == '&') out += '&';
        out += c;
    }
    return out;
}
}  // namespace

KWReloadManager::KWReloadManager(std::string keyPath) : key_(std::move(keyPath)) {
    auto& s = plat::Settings();
    if (!s.KeyExists(plat::RegRoot::CurrentUser, key_)) return;
    for (int i = 0; i < kMaxEntries; ++i) {
        if (s.ValueType(plat::RegRoot::CurrentUser, key_, ValueName(i)) != plat::RegType::String) continue;
        std::string path = s.ReadString(plat::RegRoot::CurrentUser, key_, ValueName(i));
        // Gaps close up here: with only File_0 and File_2 stored, they become entries 0 and 1.
        if (!path.empty()) entries_.push_back(std::move(path));
    }
}

KWReloadManager::~KWReloadManager() {
    try {
        Save();
    } catch (...) {
        // Leaving: a store that cannot be written keeps its old list.
    }
}

void KWReloadManager::Save() const {
    auto& s = plat::Settings();
    plat::SettingsBatch batch(s);
    s.CreateKey(plat::RegRoot::CurrentUser, key_);
    int n = Count();
    for (int i = 0; i < n; ++i) s.WriteString(plat::RegRoot::CurrentUser, key_, ValueName(i), entries_[i]);
    // With 3 entries this removes File_3 to File_9, which a longer list may have left behind.
    for (int i = n; i < kMaxEntries; ++i)
        if (s.ValueExists(plat::RegRoot::CurrentUser, key_, ValueName(i)))
            s.DeleteValue(plat::RegRoot::CurrentUser, key_, ValueName(i));
}

void KWReloadManager::Add(const std::string& path) {
    if (path.empty()) return;
    // The comparison is exact, letter case included. The path must not refer into entries_, since
    // erasing moves the elements.
    auto it = std::find(entries_.begin(), entries_.end(), path);
    if (it != entries_.end()) entries_.erase(it);
    entries_.insert(entries_.begin(), path);
    if (Count() > kMaxEntries) entries_.resize(kMaxEntries);
}

std::string KWReloadManager::Entry(int index) const {
    return index >= 0 && index < Count() ? entries_[static_cast<std::size_t>(index)] : std::string();
}

void KWReloadManager::BuildMenu(TMenuItem& submenu, const TNotifyEvent& handler) const {
    submenu.Clear();
    for (int i = 0; i < Count(); ++i) {
        auto* item = new TMenuItem(nullptr);  // the submenu frees it
        item->SetCaption("&" + std::to_string(i) + " " + MenuText(entries_[static_cast<std::size_t>(i)]));
        // The index holds only until the list changes, so the menu has to be rebuilt before it is
        // used again.
        item->Tag = i;
        item->OnClick = handler;
        submenu.Add(item);
    }
    submenu.SetEnabled(Count() > 0);
}
