#pragma once
// How far the positions may lie that a document keeps for windows (a box in the
// patcher, an editor in the properties pane), and the places the windows take.
//
// A document, or a patch on the clipboard, may hold any int, and the windows add to
// what it holds: a scroll offset, a size, borders, tabs, the inflation of a scroll
// range. So a document's positions are held within 2^24 pixels either way, the
// largest size a window can have and beyond any patch or pane anyone lays out. Once
// scrolled, a place lies within a few such reaches (a scroll spans at most a pane of
// places within the limit, plus their sizes); the windows hold their places within
// 2^28, sixteen reaches, where a size of 2^24 and the edges round it still add up
// below what an int holds. Neither limit changes an ordinary layout.
#include <algorithm>

namespace plat {

inline constexpr int kLayoutLimit = 1 << 24;
inline constexpr int kPlacementLimit = 1 << 28;

// A position read from a document or a patch.
inline int ClampToLayout(int position) { return std::clamp(position, -kLayoutLimit, kLayoutLimit); }
// A window's or a box's place in its parent, scrolled.
inline int ClampToPlacement(int place) { return std::clamp(place, -kPlacementLimit, kPlacementLimit); }

}  // namespace plat
