/*
 * Reads and writes go straight to the store that Settings() gives at the time of the call, with
 * the section turned into a key path. Integers travel as text: WriteInteger formats them and
 * ReadInteger parses them back.
 */
#include "platform/registry/RegIniFile.h"

#include <cstdint>

namespace plat {

std::optional<std::int32_t> ParseIniInteger(std::string_view t) {
    // A bare "0x" is too short for this branch and fails below at the 'x', as "-0x10" does.
    if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
        std::string_view digits = t.substr(2);
        if (digits.size() > 8) return std::nullopt;
        std::uint32_t v = 0;
        for (char c : digits) {
            int d = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : -1;
            if (d < 0) return std::nullopt;
            v = v * 16 + std::uint32_t(d);
        }
        // The 32 bits are kept as they are, so "0xFFFFFFFF" gives -1.
        return static_cast<std::int32_t>(v);
    }
    bool negative = !t.empty() && t[0] == '-';
    if (negative) t.remove_prefix(1);
    // Ten digits cannot overflow the 64-bit sum. Leading zeros count towards the ten, so
    // "00000000001" is refused.
    if (t.empty() || t.size() > 10) return std::nullopt;
    std::int64_t v = 0;
    for (char c : t) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + (c - '0');
    }
    if (negative) v = -v;
    // Checked after the sign is applied, so "-2147483648" passes while "2147483648" does not.
    if (v < INT32_MIN || v > INT32_MAX) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

RegIniFile::RegIniFile(RegRoot root, std::string key) : root_(root), key_(std::move(key)) {}

std::string RegIniFile::SectionKey(std::string_view section) const {
    std::string k = key_;
    if (!k.empty() && k.back() != '\\') k += '\\';
    k += section;
    return k;
}

std::string RegIniFile::ReadString(std::string_view section, std::string_view ident, std::string def) const {
    return Settings().ReadString(root_, SectionKey(section), ident, std::move(def));
}

std::int32_t RegIniFile::ReadInteger(std::string_view section, std::string_view ident, std::int32_t def) const {
    if (Settings().ValueType(root_, SectionKey(section), ident) != RegType::String) return def;
    return ParseIniInteger(ReadString(section, ident, {})).value_or(def);
}

bool RegIniFile::WriteString(std::string_view section, std::string_view ident, std::string_view value) {
    return Settings().WriteString(root_, SectionKey(section), ident, value);
}

bool RegIniFile::WriteInteger(std::string_view section, std::string_view ident, std::int32_t value) {
    return WriteString(section, ident, std::to_string(value));
}

}  // namespace plat
