#pragma once
// The widths of the mixers and busses, in the order of the New menu.
#include <array>

inline constexpr std::array<int, 6> kSWWidths = {2, 3, 4, 6, 8, 12};
