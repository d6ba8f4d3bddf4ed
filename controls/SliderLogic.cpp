/*
 * Converts slider positions from 0 to 1 into thumb pixels, and drags into changes of position, for
 * a single thumb and for a range with two. For a range, RangeGrabAt finds what was pressed,
 * RangeDragMoves gives each thumb's direction, and ApplyRangeDeltas limits the two changes
 * together. Both travel lengths are held at 1 or more, which keeps the division in SliderDragStep
 * valid.
 */
#include "controls/SliderLogic.h"

#include <cmath>

namespace kw {

int SliderTravel(int length) { return length - 11 < 1 ? 1 : length - 11; }

int SliderThumbOffsetVertical(double p, int height) { return static_cast<int>(p * SliderTravel(height) + 1); }

// Runs opposite to the vertical one: with length 111, position 0.25 gives 76 here and 26 there.
int SliderThumbOffsetHorizontal(double p, int width) {
    return static_cast<int>(SliderTravel(width) * (1 - p) + 1);
}

double SliderDragStep(int d, int length, bool fine) {
    return static_cast<double>(d) / SliderTravel(length) * (fine ? 0.1 : 1.0);
}

int RangeTravel(int length) { return length - 16 < 1 ? 1 : length - 16; }

int RangeLowerThumbStart(double p0, int length) { return static_cast<int>(RangeTravel(length) * p0) + 1; }

int RangeUpperThumbStart(double p1, int length) { return static_cast<int>(RangeTravel(length) * p1) + 8; }

RangeGrab RangeGrabAt(double d, double p0, double p1, int length) {
    double t = RangeTravel(length);
    double upper = t * p1 + 7, lower = t * p0;
    // At equal positions the two spans overlap and the upper thumb wins: at 0.5 and length 116
    // they are 57..65 and 50..58.
    if (d >= upper && d <= upper + 8) return RangeGrab::Upper;
    if (d >= lower && d <= lower + 8) return RangeGrab::Lower;
    return RangeGrab::None;
}

// The pair is the lower thumb's factor, then the upper's. On a thumb, Shift moves both, Alt moves
// the other one, and both keys together move the two in opposite directions.
RangeMoves RangeDragMoves(RangeGrab grab, bool shift, bool alt) {
    switch (grab) {
        case RangeGrab::Upper:
            if (shift && alt) return {-1, 1};
            if (shift) return {1, 1};
            if (alt) return {1, 0};
            return {0, 1};
        case RangeGrab::Lower:
            if (shift && alt) return {1, -1};
            if (shift) return {1, 1};
            if (alt) return {0, 1};
            return {1, 0};
        case RangeGrab::None:
            if (shift && alt) return {-1, 1};
            if (shift) return {0, 1};
            if (alt) return {1, 0};
            return {1, 1};
    }
    return {};
}

void ApplyRangeDeltas(double& p0, double& p1, double r, double l) {
    if (p0 + r < 0) {
        r = -p0;
        // The other change is cut to the same size but keeps its sign: 0.1 and 0.5 both moved by
        // -0.3 become 0 and 0.4, so the width is kept.
        if (l != 0) l = std::copysign(p0, l);
        else if (p1 < 0) r = p1 - p0;
    }
    if (p1 + l > 1) {
        l = 1 - p1;
        if (r != 0) r = std::copysign(l, r);
        else if (p0 > p1 + l) l = p0 - p1;
    }
    if (p1 + l < p0 + r) {
        if (r != 0 && l != 0) {
            // Thumbs moving towards each other meet halfway: 0.2 and 0.6 with changes of 0.3 and
            // -0.3 both end at 0.4.
            double half = (p1 - p0) / 2;
            r = half;
            l = -half;
        } else if (r != 0) {
            r = p1 - p0;
        } else {
            l = p0 - p1;
        }
    }
    p0 += r;
    if (p0 < 0) p0 = 0;
    p1 += l;
    if (p1 > 1) p1 = 1;
}

}  // namespace kw
