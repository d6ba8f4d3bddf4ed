#pragma once
// The level meter's arithmetic: lit segments of a level, colour bands and
// where segments lie. No Qt here.
#include "platform/forms/Geometry.h"

namespace kw {

constexpr int kMeterMaxSegments = 16;
constexpr int kMeterMaxChannels = 16;

// 2 to the power (segments - 1), minus 1.
int MeterScale(int segments);

// Segments lit by a level: all at 1 and above; otherwise the bit length of
// level x scale truncated, so each halving turns one off. Nothing for zero,
// a negative level or one that is not a number.
int LitSegments(float level, int segments);

enum class MeterBand { DarkGreen, Green, Yellow, Red };

// The colour band of segment i (0 at the low end): the first round(4x/9)
// dark green, the next round(x/3) green, the next trunc(5x/18) yellow, the
// rest red, with x = segments - 1; the top segment is always red and, with
// two or more, the bottom one always dark green. 14 segments: 0-5, 6-9,
// 10-12, 13; 10 segments: 0-3, 4-6, 7-8, 9.
MeterBand SegmentBand(int i, int segments);

// Where the segments lie in the client area.
struct MeterLayout {
    bool vertical = false;
    int segments = 1, channels = 1;
    TRect segment0;     // segment 0 of channel 0
    TPoint segmentStep;  // from one segment to the next
    TPoint channelStep;  // from one channel to the next
    TRect area;          // what the lit and unlit images cover
};
MeterLayout LayoutMeter(int clientWidth, int clientHeight, bool vertical, int segments, int channels);

// Segments first..last of a channel as one rectangle, in client coordinates.
TRect SegmentRun(const MeterLayout& l, int channel, int first, int last);

}  // namespace kw
