/*
 * Keeps byte blocks in one mutex-guarded map under a folded type-and-name key.
 */
#include "platform/forms/Resources.h"

#include <map>
#include <memory>
#include <mutex>

namespace plat {
namespace {
// The newline keeps the parts apart: "AB" with "C" differs from "A" with "BC". Only ASCII letters
// are folded.
std::string Key(const std::string& type, const std::string& name) {
    std::string k = type + '\n' + name;
    for (char& c : k)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return k;
}
// Built on first use, so static initialisers elsewhere can register too.
std::mutex& Lock() {
    static std::mutex m;
    return m;
}
std::map<std::string, std::unique_ptr<std::vector<std::uint8_t>>>& Table() {
    static std::map<std::string, std::unique_ptr<std::vector<std::uint8_t>>> t;
    return t;
}
}  // namespace

void RegisterResource(const std::string& type, const std::string& name, std::vector<std::uint8_t> data) {
    std::lock_guard<std::mutex> g(Lock());
    Table()[Key(type, name)] = std::make_unique<std::vector<std::uint8_t>>(std::move(data));
}

// The lock covers the lookup only, not the caller's later reading of the bytes.
const std::vector<std::uint8_t>* FindResource(const std::string& type, const std::string& name) {
    std::lock_guard<std::mutex> g(Lock());
    auto it = Table().find(Key(type, name));
    return it == Table().end() ? nullptr : it->second.get();
}

}  // namespace plat
