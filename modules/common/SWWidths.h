#pragma once
// The widths of the mixers and busses, in the order of the New menu.
#include <array>
#include <string>

inline constexpr std::array<int, 6> kSWWidths = {2, 3, 4, 6, 8, 12};

// A type name of a width family: "M" 12 "Mixer" gives "M12Mixer".
inline std::string WidthName(const char* kind, int width, const char* family) {
    std::string name(kind);
    name.append(std::to_string(width)).append(family);
    return name;
}
