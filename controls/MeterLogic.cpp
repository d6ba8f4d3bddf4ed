/*
 * Maps a level to a count of lit segments, a segment index to its colour band, and a client size
 * to rectangles. Segment 0 is the low end in both orientations. LayoutMeter fixes one rectangle
 * and two steps, and SegmentRun offsets that rectangle by them, so it needs no test of the
 * orientation.
 */
#include "controls/MeterLogic.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace kw {

int MeterScale(int segments) { return (1 << (std::clamp(segments, 1, kMeterMaxSegments) - 1)) - 1; }

int LitSegments(float level, int segments) {
    if (level >= 1.0f) return segments;
    if (!(level > 0.0f)) return 0;  // zero, negative or not a number
    // With 14 segments the scale is 8191: level 0.5 gives 4095, which has 12 bits, so 12 light up.
    // A level just under 1 reaches 13, so the last segment lights only from 1 up.
    auto scaled = static_cast<std::uint32_t>(level * static_cast<float>(MeterScale(segments)));
    return std::bit_width(scaled);
}

MeterBand SegmentBand(int i, int segments) {
    if (i >= segments - 1) return MeterBand::Red;
    // With two segments the three counts below all come to 0, and without this test segment 0
    // would be red.
    if (i <= 0) return MeterBand::DarkGreen;
    int x = segments - 1;
    int dark = static_cast<int>(x * 4.0 / 9.0 + 0.5);
    int green = static_cast<int>(x / 3.0 + 0.5);
    int yellow = static_cast<int>(x * 5.0 / 18.0);
    if (i < dark) return MeterBand::DarkGreen;
    if (i < dark + green) return MeterBand::Green;
    if (i < dark + green + yellow) return MeterBand::Yellow;
    return MeterBand::Red;
}

MeterLayout LayoutMeter(int cw, int ch, bool vertical, int segments, int channels) {
    MeterLayout l;
    l.vertical = vertical;
    l.segments = segments;
    l.channels = channels;
    if (!vertical) {
        int w = std::max(0, (cw - 4) / segments), h = std::max(0, (ch - 4) / channels);
        l.segment0 = {3, 2, 3 + w, 2 + h};
        l.segmentStep = {w, 0};
        l.channelStep = {0, h};
        l.area = {3, 2, 3 + segments * w, 2 + channels * h};
    } else {
        int w = std::max(0, (cw - 4) / channels), h = std::max(0, (ch - 4) / segments);
        // Segments stack upward from the bottom: a client of 20 x 144 with 14 segments and 2
        // channels gives segments of 8 x 10, with segment 0 at y 131 to 141.
        l.segment0 = {2, ch - h - 3, 2 + w, ch - 3};
        l.segmentStep = {0, -h};
        l.channelStep = {w, 0};
        l.area = {2, ch - 3 - segments * h, 2 + channels * w, ch - 3};
    }
    return l;
}

TRect SegmentRun(const MeterLayout& l, int channel, int first, int last) {
    TRect a = l.segment0.Offset(l.channelStep.x * channel + l.segmentStep.x * first,
                                l.channelStep.y * channel + l.segmentStep.y * first);
    TRect b = l.segment0.Offset(l.channelStep.x * channel + l.segmentStep.x * last,
                                l.channelStep.y * channel + l.segmentStep.y * last);
    return UnionRect(a, b);
}

}  // namespace kw
