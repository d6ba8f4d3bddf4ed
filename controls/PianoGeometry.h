#pragma once
// The piano keyboard's geometry: key tables, key sizes from the height, the
// automatic width, where keys lie and which key a point hits. No Qt here.
#include <array>

namespace kw {

// Per semitone (key mod 12; key 0 is the C of octave 0).
constexpr std::array<int, 12> kIsWhiteKey = {1, 0, 1, 0, 1, 1, 0, 1, 0, 1, 0, 1};
constexpr std::array<int, 12> kWhiteAtOrBelow = {0, 0, 2, 2, 4, 5, 5, 7, 7, 9, 9, 11};
constexpr std::array<int, 12> kWhiteIndex = {0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6};
constexpr std::array<int, 7> kWhiteSemitone = {0, 2, 4, 5, 7, 9, 11};
constexpr std::array<int, 5> kBlackSemitone = {1, 3, 6, 8, 10};

inline bool IsWhiteKey(int key) { return kIsWhiteKey[static_cast<unsigned>(key % 12)] != 0; }
// The white key at or below a key, and the number of white keys below it from key 0.
inline int WhiteKeyAtOrBelow(int key) { return kWhiteAtOrBelow[static_cast<unsigned>(key % 12)] + 12 * (key / 12); }
inline int WhiteNumber(int key) { return kWhiteIndex[static_cast<unsigned>(key % 12)] + 7 * (key / 12); }

struct PianoKeys {
    int whiteWidth = 1;
    int blackWidth = 1;  // odd
    int blackHeight = 0;
    std::array<int, 12> keyOffset{};  // x of each semitone's key within an octave
};

// Key sizes from the control's height; a white key is at least 1 pixel wide.
PianoKeys PianoKeysForHeight(int height);

// x of the white key at or below the bottom key, counted from key 0.
int PianoScrollX(int bottomKey, int whiteWidth);

// The automatic size: the range is extended to end on a white key (or key
// 127), and the width holds every white key shown, so the top key can be
// clicked too.
struct PianoAutoSize {
    int keyRange = 0;
    int width = 0;
};
PianoAutoSize PianoAutoWidth(int bottomKey, int keyRange, int whiteWidth);

// The key at a client point, or -1: none left of x = 2 or right of
// width - 4, and none outside the keys shown (lowest..highest, within 1..127).
int PianoKeyAt(int x, int y, int width, int scrollX, const PianoKeys& k, int lowest, int highest);

// The left edge of a white key's rectangle and of a black key's, in client pixels.
int WhiteKeyLeft(int key, int scrollX, int whiteWidth);
int BlackKeyLeft(int key, int scrollX, const PianoKeys& k);

}  // namespace kw
