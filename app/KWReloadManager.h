#pragma once
// The recently closed documents, most recent first, at most ten. Loaded from
// its settings key when made, written back when it goes.
#include <string>
#include <vector>

#include "platform/forms/Menus.h"

class KWReloadManager {
public:
    static constexpr int kMaxEntries = 10;

    // Reads "File_0".."File_9" of the key (missing ones are skipped).
    explicit KWReloadManager(std::string keyPath);
    // Writes the list and deletes the values past its end.
    ~KWReloadManager();
    KWReloadManager(const KWReloadManager&) = delete;
    KWReloadManager& operator=(const KWReloadManager&) = delete;

    // Puts a path at the top (an equal one moves there); empty paths are ignored.
    void Add(const std::string& path);
    int Count() const { return static_cast<int>(entries_.size()); }
    // The entry of an index (a menu item's Tag); empty when out of range.
    std::string Entry(int index) const;
    const std::vector<std::string>& Entries() const { return entries_; }
    // Fills a submenu with one item per entry ("&<index> <path>", Tag = index,
    // OnClick = handler); the submenu is enabled only when there are entries.
    void BuildMenu(TMenuItem& submenu, const TNotifyEvent& handler) const;
    void Save() const;

private:
    std::string key_;
    std::vector<std::string> entries_;
};
