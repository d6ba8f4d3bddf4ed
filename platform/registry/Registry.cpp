/*
 * Keeps settings as a tree of folders: a key is a folder, and its values are lines of one text
 * file inside it. A read loads the key's whole list and picks one value; a write loads the list,
 * changes one entry and hands it to Store, which saves it at once or, while a batch is open,
 * leaves it in pending_ until the last EndBatch. Load looks in pending_ first, so reads see writes
 * that are not on disk yet. The public methods that touch keys or batches take m_, directly or
 * through Find or Put; KeyFolder, Load, Store, Save and FlushLocked do not lock and must not call
 * a method that does.
 */
#include "platform/registry/Registry.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cstdio>
#include <iterator>
#include <sstream>

#include "platform/files/BinaryFile.h"
#include "platform/shell/UserFolders.h"

namespace fs = std::filesystem;

namespace plat {

namespace {

const char* const kValuesFile = ".values";
// Far more than the program ever writes into one key.
constexpr std::size_t kMaxValuesBytes = 64u << 20;
// Component names that start with '.' or hold '%' are escaped, so neither
// this folder nor the values file can clash with a key.
const char* const kClassesFolder = "%classes";

std::string encodeComponent(std::string_view c) {
    std::string out;
    static const char hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < c.size(); ++i) {
        auto ch = static_cast<unsigned char>(c[i]);
        // A raw '/' would split one name into two folders, and a leading '.' would let a key named
        // ".." climb out of its parent. The name ".a/b" becomes "%2Ea%2Fb".
        if (ch == '%' || ch == '/' || ch < 0x20 || (i == 0 && ch == '.')) {
            out += '%';
            out += hex[ch >> 4];
            out += hex[ch & 15];
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out;
}

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

std::string decodeComponent(std::string_view c) {
    std::string out;
    for (std::size_t i = 0; i < c.size(); ++i) {
        // Two characters must follow the '%'. One that is not followed by two hexadecimal digits
        // is kept as it stands, so a folder made by hand still gets a name.
        if (c[i] == '%' && i + 2 < c.size()) {
            int h = hexDigit(c[i + 1]), l = hexDigit(c[i + 2]);
            if (h >= 0 && l >= 0) {
                out += static_cast<char>(h * 16 + l);
                i += 2;
                continue;
            }
        }
        out += c[i];
    }
    return out;
}

// Names and texts in the values file: one value per line, fields split by tabs.
std::string escapeField(std::string_view s) {
    std::string out;
    for (char c : s) {
        // Tabs and line breaks are the separators of the file, so they must not appear raw in a
        // field. The backslash is doubled because otherwise a text holding a backslash and a 't'
        // would come back as a tab.
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c;
        }
    }
    return out;
}

std::string unescapeField(std::string_view s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char n = s[++i];
            // An escape that is not known gives the character itself, which also turns a doubled
            // backslash into one. A lone backslash at the end of the field is kept.
            out += n == 't' ? '\t' : n == 'n' ? '\n' : n == 'r' ? '\r' : n;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Reads type, name and data, split at the first two tabs: "i", "Width" and "640" give the integer
// 640. When it returns false, v may already be partly filled and must not be used.
bool parseLine(std::string_view line, SettingsStore::Value& v) {
    auto t1 = line.find('\t');
    if (t1 == std::string_view::npos) return false;
    auto t2 = line.find('\t', t1 + 1);
    if (t2 == std::string_view::npos) return false;
    std::string_view type = line.substr(0, t1);
    v.name = unescapeField(line.substr(t1 + 1, t2 - t1 - 1));
    std::string_view data = line.substr(t2 + 1);
    if (type == "s") {
        v.type = RegType::String;
        v.text = unescapeField(data);
        return true;
    }
    if (type == "i") {
        v.type = RegType::Integer;
        auto r = std::from_chars(data.data(), data.data() + data.size(), v.integer);
        // The number must take up all of the data: "12x", an empty field or a value beyond 32 bits
        // makes the line a damaged one.
        return r.ec == std::errc() && r.ptr == data.data() + data.size();
    }
    if (type == "b") {
        // Each byte is two digits, so an odd length cannot be right. Empty data is a valid value
        // of no bytes.
        if (data.size() % 2) return false;
        v.type = RegType::Binary;
        for (std::size_t i = 0; i < data.size(); i += 2) {
            int h = hexDigit(data[i]), l = hexDigit(data[i + 1]);
            if (h < 0 || l < 0) return false;
            v.bytes.push_back(static_cast<std::uint8_t>(h * 16 + l));
        }
        return true;
    }
    return false;
}

bool IsValue(const SettingsStore::Value& v) { return v.type != RegType::None; }

// Finds the value called name; a damaged line kept for the rewrite is none.
auto Named(std::string_view name) {
    return [name](const SettingsStore::Value& v) { return IsValue(v) && v.name == name; };
}

// The counterpart of parseLine: what is written here must read back as the same value, so a change
// to the format has to be made in both.
std::string formatValue(const SettingsStore::Value& v) {
    std::string out;
    static const char hex[] = "0123456789abcdef";
    switch (v.type) {
        case RegType::String: out = "s\t" + escapeField(v.name) + "\t" + escapeField(v.text); break;
        case RegType::Integer: {
            // The longest number, "-2147483648", takes 11 characters, so to_chars cannot run out
            // of room.
            char buf[16];
            auto r = std::to_chars(buf, buf + sizeof buf, v.integer);
            out = "i\t" + escapeField(v.name) + "\t" + std::string(buf, r.ptr);
            break;
        }
        case RegType::Binary:
            out = "b\t" + escapeField(v.name) + "\t";
            for (std::uint8_t b : v.bytes) {
                out += hex[b >> 4];
                out += hex[b & 15];
            }
            break;
        case RegType::None: out = v.text; break;  // a damaged line, kept
    }
    return out;
}

SettingsStore& defaultStore() {
    static SettingsStore store(SettingsStore::DefaultFolder());
    return store;
}

// Null stands for the default store; a ScopedSettingsFolder puts its own store here while it
// lives.
std::atomic<SettingsStore*> g_store{nullptr};

}  // namespace

fs::path SettingsStore::DefaultFolder() { return UserConfigFolder() / "sablewire"; }

SettingsStore::SettingsStore(fs::path folder) : folder_(std::move(folder)) {}

// Splits the key at backslashes and skips empty parts, so leading, doubled and trailing
// backslashes do not matter and an empty key gives the root's own folder. The classes root lies
// inside folder_, under a name that encodeComponent cannot produce, since it writes '%' as "%25".
fs::path SettingsStore::KeyFolder(RegRoot root, std::string_view key) const {
    fs::path p = root == RegRoot::ClassesRoot ? folder_ / kClassesFolder : folder_;
    std::size_t i = 0;
    while (i <= key.size()) {
        std::size_t j = key.find('\\', i);
        if (j == std::string_view::npos) j = key.size();
        if (j > i) p /= encodeComponent(key.substr(i, j - i));
        i = j + 1;
    }
    return p;
}

std::vector<SettingsStore::Value> SettingsStore::Load(const fs::path& folder) const {
    if (auto waiting = pending_.find(folder); waiting != pending_.end()) return waiting->second;
    std::vector<Value> out;
    // A values file that is no regular file (a pipe, a device) counts as missing.
    std::string text;
    int error = 0;
    if (ReadRegularFile((folder / kValuesFile).string(), kMaxValuesBytes, text, error) != ReadWholeResult::Read)
        return out;
    std::istringstream in(std::move(text));
    std::string line;
    while (std::getline(in, line)) {
        // Takes off the end of a line saved with CR LF. A carriage return that belongs to a value
        // is escaped and so is not lost here.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty()) continue;
        Value v;
        if (!parseLine(line, v)) {
            // A damaged line is no value, but it is written back as it was:
            // a rewrite never holds less than the file did.
            Value raw;
            raw.text = line;
            out.push_back(std::move(raw));
            continue;
        }
        // When a name occurs twice the later line wins, but it takes the place of the earlier one,
        // so names stay unique and in order.
        auto same = std::find_if(out.begin(), out.end(), Named(v.name));
        if (same != out.end()) *same = std::move(v);
        else out.push_back(std::move(v));
    }
    return out;
}

// Writes a temporary file and renames it over the old one, so a failure part way leaves the old
// values in place. The temporary file is made in the same folder because a rename cannot cross
// file systems.
bool SettingsStore::Save(const fs::path& folder, const std::vector<Value>& values) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    // An error does not matter when the folder is there all the same.
    if (ec && !fs::is_directory(folder)) return false;
    std::string text;
    for (auto& v : values) text += formatValue(v) + "\n";
    std::string tmpl = (folder / ".values.XXXXXX").string();
    int fd = mkstemp(tmpl.data());
    if (fd < 0) return false;
    bool ok = true;
    const char* p = text.data();
    std::size_t left = text.size();
    while (ok && left > 0) {
        // write may take only part of the text or be interrupted by a signal; the loop goes on
        // with what is left. A result of 0 counts as failure, so it cannot spin forever.
        ssize_t n = ::write(fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else p += n, left -= static_cast<std::size_t>(n);
    }
    // The data must reach the disk before the rename, or a power cut could leave the new name on
    // an incomplete file.
    if (ok && fsync(fd) != 0) ok = false;
    // Runs after a failure too, so the descriptor is not leaked; a late write error reported here
    // also stops the rename.
    if (::close(fd) != 0) ok = false;
    if (ok && std::rename(tmpl.c_str(), (folder / kValuesFile).c_str()) != 0) ok = false;
    if (!ok) ::unlink(tmpl.c_str());
    return ok;
}

// During a batch, true means only that the values are waiting; whether they reached the disk is
// known from EndBatch.
bool SettingsStore::Store(const fs::path& folder, std::vector<Value> values) {
    if (batches_ == 0) return Save(folder, values);
    // The key exists from its first write on, as it would on disk.
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec && !fs::is_directory(folder)) return false;
    // Replaces the list already waiting for this key, so ten writes to one key in a batch cost one
    // Save.
    pending_[folder] = std::move(values);
    return true;
}

bool SettingsStore::FlushLocked() {
    bool ok = true;
    // Save stands before "&& ok" so that the remaining keys are still written after one has
    // failed.
    for (auto& [folder, values] : pending_) ok = Save(folder, values) && ok;
    pending_.clear();
    return ok;
}

void SettingsStore::BeginBatch() {
    std::lock_guard<std::mutex> g(m_);
    ++batches_;
}

bool SettingsStore::EndBatch() {
    try {
        std::lock_guard<std::mutex> g(m_);
        // Batches nest: going from 2 to 1 leaves the values waiting, and going from 1 to 0 writes
        // them. A call without a matching BeginBatch flushes and leaves the count at 0.
        if (batches_ > 0 && --batches_ > 0) return true;
        return FlushLocked();
    } catch (...) {
        return false;
    }
}

SettingsBatch::SettingsBatch(SettingsStore& store) : store_(store) { store_.BeginBatch(); }
// The result of the flush is dropped here, so a caller that needs it must use BeginBatch and
// EndBatch directly. EndBatch lets no exception out, which a destructor relies on. The store must
// outlive the batch.
SettingsBatch::~SettingsBatch() { store_.EndBatch(); }

bool SettingsStore::KeyExists(RegRoot root, std::string_view key) const {
    try {
        std::lock_guard<std::mutex> g(m_);
        std::error_code ec;
        // Asking the disk is enough even during a batch, because Store makes the folder before it
        // queues the values.
        return fs::is_directory(KeyFolder(root, key), ec);
    } catch (...) {
        return false;
    }
}

bool SettingsStore::CreateKey(RegRoot root, std::string_view key) {
    try {
        std::lock_guard<std::mutex> g(m_);
        const fs::path f = KeyFolder(root, key);
        std::error_code ec;
        fs::create_directories(f, ec);
        // create_directories returns false for a folder that was already there, so the folder
        // itself is asked: creating an existing key succeeds.
        return fs::is_directory(f, ec);
    } catch (...) {
        return false;
    }
}

bool SettingsStore::DeleteKey(RegRoot root, std::string_view key) {
    try {
        std::lock_guard<std::mutex> g(m_);
        const fs::path f = KeyFolder(root, key);
        // Outside the classes root an empty key means the store's own folder, and removing that
        // would take every setting with it, the classes included.
        if (f == folder_) return false;
        // What waits for the key and the keys below it goes with it.
        for (auto it = pending_.begin(); it != pending_.end();) {
            // Compares whole path components: f is the key or a parent of it when all of f was
            // matched. For "a/b" this holds for "a/b/c" but not for "a/bc". An entry left behind
            // would bring the deleted key back at the next flush.
            const bool below = std::mismatch(f.begin(), f.end(), it->first.begin(), it->first.end()).first == f.end();
            it = below ? pending_.erase(it) : std::next(it);
        }
        std::error_code ec;
        fs::remove_all(f, ec);
        // Removing a folder that does not exist is no error, so deleting a missing key gives true.
        return !ec && !fs::exists(f);
    } catch (...) {
        return false;
    }
}

std::vector<std::string> SettingsStore::SubKeyNames(RegRoot root, std::string_view key) const {
    std::vector<std::string> out;
    try {
        std::lock_guard<std::mutex> g(m_);
        const fs::path f = KeyFolder(root, key);
        std::error_code ec;
        if (!fs::is_directory(f, ec)) return out;
        for (auto& e : fs::directory_iterator(f, ec)) {
            std::string n = e.path().filename().string();
            // Encoded key names never start with '.', so such a folder is not a key; the classes
            // folder is a root of its own, not a sub-key.
            if (!e.is_directory(ec) || n.empty() || n[0] == '.' || n == kClassesFolder) continue;
            out.push_back(decodeComponent(n));
        }
        // Folders are listed in no fixed order; sorting after decoding orders the names as callers
        // see them.
        std::sort(out.begin(), out.end());
    } catch (...) {
    }
    return out;
}

std::vector<std::string> SettingsStore::ValueNames(RegRoot root, std::string_view key) const {
    std::vector<std::string> out;
    try {
        std::lock_guard<std::mutex> g(m_);
        for (auto& v : Load(KeyFolder(root, key)))
            if (IsValue(v)) out.push_back(v.name);
    } catch (...) {
    }
    return out;
}

std::optional<SettingsStore::Value> SettingsStore::Find(RegRoot root, std::string_view key,
                                                        std::string_view name) const {
    try {
        std::lock_guard<std::mutex> g(m_);
        auto values = Load(KeyFolder(root, key));
        auto it = std::find_if(values.begin(), values.end(), Named(name));
        // Load returned a copy, so moving the value out leaves the store untouched. A missing
        // value and a failed read both end as nullopt.
        if (it != values.end()) return std::move(*it);
    } catch (...) {
    }
    return std::nullopt;
}

bool SettingsStore::ValueExists(RegRoot root, std::string_view key, std::string_view name) const {
    return Find(root, key, name).has_value();
}

RegType SettingsStore::ValueType(RegRoot root, std::string_view key, std::string_view name) const {
    auto v = Find(root, key, name);
    // None doubles as the answer for a missing value. It cannot be mistaken for a damaged line,
    // since Find passes over those.
    return v ? v->type : RegType::None;
}

bool SettingsStore::DeleteValue(RegRoot root, std::string_view key, std::string_view name) {
    try {
        std::lock_guard<std::mutex> g(m_);
        const fs::path f = KeyFolder(root, key);
        auto values = Load(f);
        auto it = std::find_if(values.begin(), values.end(), Named(name));
        if (it == values.end()) return false;
        values.erase(it);
        // Damaged lines are still in the list and are written back. Deleting the last value leaves
        // the key in place with an empty list.
        return Store(f, std::move(values));
    } catch (...) {
        return false;
    }
}

std::string SettingsStore::ReadString(RegRoot root, std::string_view key, std::string_view name,
                                      std::string def) const {
    auto v = Find(root, key, name);
    // The stored type must match: an integer is not turned into text but gives the default, and
    // the other readers treat a foreign type likewise.
    return v && v->type == RegType::String ? v->text : def;
}

std::int32_t SettingsStore::ReadInteger(RegRoot root, std::string_view key, std::string_view name,
                                        std::int32_t def) const {
    auto v = Find(root, key, name);
    return v && v->type == RegType::Integer ? v->integer : def;
}

bool SettingsStore::ReadBool(RegRoot root, std::string_view key, std::string_view name, bool def) const {
    auto v = Find(root, key, name);
    // Flags share the integer type, so any number but 0 reads as true.
    return v && v->type == RegType::Integer ? v->integer != 0 : def;
}

std::vector<std::uint8_t> SettingsStore::ReadBinary(RegRoot root, std::string_view key, std::string_view name,
                                                    std::vector<std::uint8_t> def) const {
    auto v = Find(root, key, name);
    return v && v->type == RegType::Binary ? v->bytes : def;
}

// The lock is held from loading to storing, so two threads that write different values of one key
// through this store cannot undo each other's change. An existing value keeps its place in the
// list, even when its type changes.
bool SettingsStore::Put(RegRoot root, std::string_view key, Value nv) {
    try {
        std::lock_guard<std::mutex> g(m_);
        const fs::path f = KeyFolder(root, key);
        auto values = Load(f);
        auto it = std::find_if(values.begin(), values.end(), Named(nv.name));
        if (it != values.end()) *it = std::move(nv);
        else values.push_back(std::move(nv));
        return Store(f, std::move(values));
    } catch (...) {
        return false;
    }
}

bool SettingsStore::WriteString(RegRoot root, std::string_view key, std::string_view name, std::string_view value) {
    Value v;
    v.name = name;
    v.type = RegType::String;
    v.text = value;
    return Put(root, key, std::move(v));
}

bool SettingsStore::WriteInteger(RegRoot root, std::string_view key, std::string_view name, std::int32_t value) {
    Value v;
    v.name = name;
    v.type = RegType::Integer;
    v.integer = value;
    return Put(root, key, std::move(v));
}

bool SettingsStore::WriteBool(RegRoot root, std::string_view key, std::string_view name, bool value) {
    return WriteInteger(root, key, name, value ? 1 : 0);
}

bool SettingsStore::WriteBinary(RegRoot root, std::string_view key, std::string_view name,
                                const std::vector<std::uint8_t>& value) {
    Value v;
    v.name = name;
    v.type = RegType::Binary;
    v.bytes = value;
    return Put(root, key, std::move(v));
}

SettingsStore& Settings() {
    // The default store is made on the first call that finds no other store set, so a program that
    // sets one beforehand never asks for the user's folder.
    if (SettingsStore* s = g_store.load(std::memory_order_acquire)) return *s;
    return defaultStore();
}

// The exchange installs this store and remembers the one before it in a single step, so that
// scopes can nest.
ScopedSettingsFolder::ScopedSettingsFolder(fs::path folder)
    : store_(std::move(folder)), previous_(g_store.exchange(&store_)) {}

// Nested scopes must end in reverse order, or a store that is already gone would be put back.
// References obtained from Settings() inside the scope, and batches open on them, must not outlive
// it.
ScopedSettingsFolder::~ScopedSettingsFolder() { g_store.store(previous_, std::memory_order_release); }

}  // namespace plat
