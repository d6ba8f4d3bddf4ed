#pragma once
// Drawing shared by the slider and the range slider: the sunken channel, the
// pre-drawn strips that hold the track with a raised thumb, the slice copy
// that shows a thumb, and the etched ticks.
#include "platform/forms/Graphics.h"

namespace kw {

// The channel around a track rectangle: shadow outside and dark shadow
// inside along the top and the left, highlight along the bottom and right.
void PaintTrackFrame(TCanvas& c, const TRect& track);

// Paints a whole strip (its size set by the caller): face, the channel's long
// edges, and one raised thumb covering thumbStart..thumbStart+thumbLength-1
// along the strip (rows when vertical, columns when horizontal) across its
// full width; pressed fills the thumb's inside (inset 2) with highlight.
void PaintStrip(TBitmap& strip, bool vertical, int thumbStart, int thumbLength, bool pressed);

// Copies `count` pixels along the strip, from `src` on, to `dst` on along
// the control; across, the strip lands at `across0`.
void CopyStripSlice(TCanvas& c, TBitmap& strip, bool vertical, int across0, int dst, int src, int count);

// An etched tick (shadow, then highlight one pixel further) in both tick
// margins at `at` along the control; an end tick starts one pixel further out.
void PaintTick(TCanvas& c, bool vertical, int at, int width, int height, bool end);

}  // namespace kw
