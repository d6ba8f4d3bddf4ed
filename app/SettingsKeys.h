#pragma once
// Where the program keeps its settings in the settings store.
#include <string>

namespace sw {

// Every key of the program lies under this one.
inline constexpr const char* kSettingsRoot = "\\Software\\Hollowmere\\Sablewire\\0.8\\";

inline std::string SettingsKey(const char* name) { return std::string(kSettingsRoot) + name; }

}  // namespace sw
