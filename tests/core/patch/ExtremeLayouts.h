#pragma once
// Layout blocks of a contraption's line (its box's and its editor's places) at the
// ends of the ints, each asking for its editor, with the places they read as: held
// within the layout limit, where the windows can add to them.
#include <vector>

#include "platform/seams/layout.h"

namespace patchtest {

struct LayoutCase {
    const char* block;
    int x, y, top, left;  // the box's place, then the editor's
};

inline std::vector<LayoutCase> ExtremeLayouts() {
    constexpr int L = plat::kLayoutLimit;
    return {
        {"{ 0 0 T Z Z 2147483647 2147483647 Z Z Z Z }", 0, 0, L, L},
        {"{ 2147483647 2147483647 T Z Z 0 0 Z Z Z Z }", L, L, 0, 0},
        {"{ -2147483648 -2147483648 T Z Z -2147483648 -2147483648 Z Z Z Z }", -L, -L, -L, -L},
    };
}

}  // namespace patchtest
