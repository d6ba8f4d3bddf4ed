/*
 * Sizes piano keys from the height, maps keys to x and maps points back to keys. Positions count
 * white keys from key 0, and scrollX, as PianoScrollX gives it, takes away those before the bottom
 * key. The sizes from PianoKeysForHeight are needed first, since the other calculations build on
 * them.
 */
#include "controls/PianoGeometry.h"

#include <algorithm>

namespace kw {

PianoKeys PianoKeysForHeight(int height) {
    PianoKeys k;
    int h = height - 2;
    k.whiteWidth = std::max(1, static_cast<int>(h * 0.173));
    k.blackWidth = static_cast<int>(k.whiteWidth * 0.75);
    // An odd width gives the key a middle column. Height 100 gives white keys 16 wide and black
    // ones 12, raised to 13.
    if (k.blackWidth % 2 == 0) ++k.blackWidth;
    k.blackHeight = std::max(0, static_cast<int>(h * 0.6));
    int w = k.whiteWidth, half = k.blackWidth / 2;
    // The black keys sit a pixel off the centre of their gap, as on a piano.
    k.keyOffset = {0, w - half - 1, w, 2 * w - half + 1, 2 * w, 3 * w, 4 * w - half - 1, 4 * w, 5 * w - half, 5 * w,
                   6 * w - half + 1, 6 * w};
    return k;
}

int PianoScrollX(int bottomKey, int whiteWidth) { return whiteWidth * WhiteNumber(WhiteKeyAtOrBelow(bottomKey)); }

PianoAutoSize PianoAutoWidth(int bottomKey, int keyRange, int whiteWidth) {
    int top = bottomKey + keyRange;
    // A black top key gives way to the white one below it: bottom 48 with range 25 ends at 73, so
    // the range becomes 24, with 15 white keys to fit. The 128 keeps the last key at 127.
    int c = std::min(WhiteKeyAtOrBelow(top) + 1, 128) - bottomKey;
    PianoAutoSize s;
    s.keyRange = c - 1;
    int highest = bottomKey + s.keyRange;
    int whites = WhiteNumber(WhiteKeyAtOrBelow(highest)) - WhiteNumber(WhiteKeyAtOrBelow(bottomKey)) + 1;
    s.width = std::max(0, whites) * whiteWidth + 3;
    return s;
}

int PianoKeyAt(int x, int y, int width, int scrollX, const PianoKeys& k, int lowest, int highest) {
    if (x <= 1 || x > width - 4) return -1;
    lowest = std::max(lowest, 1);
    highest = std::min(highest, 127);
    int a = x + scrollX;
    int d = a / k.whiteWidth;
    int octave = d / 7;
    // Black keys are tested first because they lie over the white columns: with white keys 16
    // wide, black ones 13 and no scrolling, x = 20 is in the column of key 2 but returns key 1.
    if (y < k.blackHeight) {
        int g = a - 7 * k.whiteWidth * octave;
        for (int s : kBlackSemitone) {
            int key = 12 * octave + s;
            if (key < lowest || key > highest) continue;  // not drawn: the white key below shows there
            if (k.keyOffset[static_cast<unsigned>(s)] <= g && g <= k.keyOffset[static_cast<unsigned>(s)] + k.blackWidth)
                return key;
        }
    }
    int key = 12 * octave + kWhiteSemitone[static_cast<unsigned>(d % 7)];
    if (key < lowest || key > highest) return -1;
    return key;
}

int WhiteKeyLeft(int key, int scrollX, int whiteWidth) { return WhiteNumber(key) * whiteWidth - scrollX + 1; }

// With white keys 16 wide, black ones 13 and scrollX 560, key 61 starts at 9 + 560 - 560 + 1 = 10.
int BlackKeyLeft(int key, int scrollX, const PianoKeys& k) {
    return k.keyOffset[static_cast<unsigned>(key % 12)] + 7 * k.whiteWidth * (key / 12) - scrollX + 1;
}

}  // namespace kw
