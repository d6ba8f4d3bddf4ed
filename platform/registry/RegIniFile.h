#pragma once
// An INI-style view of the settings store: a section is a sub-key of the key
// the view was opened on, and every value is a string; integers are written
// as decimal text. Reading never throws: a missing section or value, or a
// text that is not an integer, gives the default.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/registry/Registry.h"

namespace plat {

// An integer as the view reads it: an optional '-' and decimal digits that
// fit 32 bits, or "0x" / "0X" and one to eight hexadecimal digits (taken as
// the 32 bits of the number); anything else is no integer.
std::optional<std::int32_t> ParseIniInteger(std::string_view text);

class RegIniFile {
public:
    // Opens the view on key under root in the store in use; the key is made
    // by the first write. What the view writes is flushed when it goes, each
    // section once (a batch on the store).
    RegIniFile(RegRoot root, std::string key);

    std::string ReadString(std::string_view section, std::string_view ident, std::string def) const;
    std::int32_t ReadInteger(std::string_view section, std::string_view ident, std::int32_t def) const;
    bool WriteString(std::string_view section, std::string_view ident, std::string_view value);
    bool WriteInteger(std::string_view section, std::string_view ident, std::int32_t value);

private:
    std::string SectionKey(std::string_view section) const;
    RegRoot root_;
    std::string key_;
    SettingsBatch batch_;
};

}  // namespace plat
