#pragma once
// The settings store: keys holding typed values (string, integer, binary),
// one folder per key under the user's configuration folder
// ($XDG_CONFIG_HOME, else ~/.config, then "sablewire"), so that the key
// "\Software\Hollowmere\Sablewire\0.8\WaveStream" lives in
// ".../sablewire/Software/Hollowmere/Sablewire/0.8/WaveStream". Each key's
// values sit in one small text file, rewritten whole through a temporary file,
// a sync and a rename. Reads never throw: a missing key or value, or a value
// of another type, gives the default. Key and value names are compared
// exactly. Key paths are '\'-separated; a leading '\' is optional.
//
// A write goes to disk at once, unless a batch is open (SettingsBatch): then
// the store keeps the changes, reads see them, and the end of the outermost
// batch flushes them, each changed key in one safe save.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

enum class RegRoot { CurrentUser, ClassesRoot };
enum class RegType { None, String, Integer, Binary };

class SettingsStore {
public:
    // The folder that holds every key; tests point it elsewhere.
    static std::filesystem::path DefaultFolder();
    explicit SettingsStore(std::filesystem::path folder);

    const std::filesystem::path& Folder() const { return folder_; }

    bool KeyExists(RegRoot root, std::string_view key) const;
    // Creates the key and the keys above it; true when it exists afterwards.
    bool CreateKey(RegRoot root, std::string_view key);
    // Deletes the key with its values and sub-keys.
    bool DeleteKey(RegRoot root, std::string_view key);
    std::vector<std::string> SubKeyNames(RegRoot root, std::string_view key) const;
    // In the order they were first written.
    std::vector<std::string> ValueNames(RegRoot root, std::string_view key) const;

    bool ValueExists(RegRoot root, std::string_view key, std::string_view name) const;
    RegType ValueType(RegRoot root, std::string_view key, std::string_view name) const;
    bool DeleteValue(RegRoot root, std::string_view key, std::string_view name);

    std::string ReadString(RegRoot root, std::string_view key, std::string_view name, std::string def = {}) const;
    std::int32_t ReadInteger(RegRoot root, std::string_view key, std::string_view name, std::int32_t def = 0) const;
    // Integers stored as 0 or 1 (any non-zero reads true).
    bool ReadBool(RegRoot root, std::string_view key, std::string_view name, bool def = false) const;
    std::vector<std::uint8_t> ReadBinary(RegRoot root, std::string_view key, std::string_view name,
                                         std::vector<std::uint8_t> def = {}) const;

    // Writes create the key. False when the store could not be written; the
    // old contents then stay as they were.
    bool WriteString(RegRoot root, std::string_view key, std::string_view name, std::string_view value);
    bool WriteInteger(RegRoot root, std::string_view key, std::string_view name, std::int32_t value);
    bool WriteBool(RegRoot root, std::string_view key, std::string_view name, bool value);
    bool WriteBinary(RegRoot root, std::string_view key, std::string_view name, const std::vector<std::uint8_t>& value);

    // Writes wait until the outermost batch ends, which flushes them; false
    // when a key could not be written (its file then stays as it was).
    void BeginBatch();
    bool EndBatch();

    struct Value {
        std::string name;
        RegType type = RegType::None;
        std::string text;  // String
        std::int32_t integer = 0;
        std::vector<std::uint8_t> bytes;  // Binary
    };

private:
    std::filesystem::path KeyFolder(RegRoot root, std::string_view key) const;
    std::vector<Value> Load(const std::filesystem::path& folder) const;
    bool Save(const std::filesystem::path& folder, const std::vector<Value>& values);
    // Saves now, or keeps the values for the flush while a batch is open.
    bool Store(const std::filesystem::path& folder, std::vector<Value> values);
    bool FlushLocked();
    std::optional<Value> Find(RegRoot root, std::string_view key, std::string_view name) const;
    bool Put(RegRoot root, std::string_view key, Value v);

    std::filesystem::path folder_;
    mutable std::mutex m_;
    int batches_ = 0;
    std::map<std::filesystem::path, std::vector<Value>> pending_;
};

// The store in use; never null (one on DefaultFolder until another is installed).
SettingsStore& Settings();

// A batch of writes on a store while it lives: the changes are written when
// the outermost batch ends, each changed key once.
class SettingsBatch {
public:
    explicit SettingsBatch(SettingsStore& store = Settings());
    ~SettingsBatch();
    SettingsBatch(const SettingsBatch&) = delete;
    SettingsBatch& operator=(const SettingsBatch&) = delete;

private:
    SettingsStore& store_;
};

// Makes Settings() use a store on another folder while it lives (tests).
class ScopedSettingsFolder {
public:
    explicit ScopedSettingsFolder(std::filesystem::path folder);
    ~ScopedSettingsFolder();
    ScopedSettingsFolder(const ScopedSettingsFolder&) = delete;
    ScopedSettingsFolder& operator=(const ScopedSettingsFolder&) = delete;
    SettingsStore& Store() { return store_; }

private:
    SettingsStore store_;
    SettingsStore* previous_;
};

}  // namespace plat
