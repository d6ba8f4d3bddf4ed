#pragma once
// The arithmetic of the slider and the range slider: travel, thumb offsets,
// drag steps, the range slider's grab zones, which thumbs a drag moves and
// the limits that keep the two thumbs in order. No Qt here.
#include <cstdint>

namespace kw {

// ---- slider ------------------------------------------------------------------
constexpr int kSliderThumbLength = 9;

// Pixels the thumb travels along a control `length` pixels long; at least 1,
// so that a tiny control never divides by zero.
int SliderTravel(int length);
// The thumb's slice offset into the strip: vertical from the bottom,
// horizontal mirrored, so that the thumb shows travel x p from the low end.
int SliderThumbOffsetVertical(double position, int height);
int SliderThumbOffsetHorizontal(double position, int width);
// The change of position for a drag of d pixels towards the high end; one
// pixel of mouse moves the thumb one pixel, a tenth of that when fine.
double SliderDragStep(int d, int length, bool fine);

// ---- range slider --------------------------------------------------------------
constexpr int kRangeThumbLength = 7;

int RangeTravel(int length);  // L - 16, at least 1
// Where a thumb is drawn, in pixels along the travel from the low end of the
// track (the frame's pixel is 0): the lower thumb covers Lower..Lower+6 and
// the upper one Upper..Upper+6, directly beyond the lower at equal positions.
int RangeLowerThumbStart(double position0, int length);
int RangeUpperThumbStart(double position1, int length);

enum class RangeGrab : std::uint8_t { None = 0, Upper = 1, Lower = 2 };

// The thumb a press at d pixels from the low end grabs (d = X horizontal,
// Height - Y vertical); the upper thumb wins where the zones overlap.
RangeGrab RangeGrabAt(double d, double position0, double position1, int length);

// Which way each position follows a drag step (-1, 0 or +1) for the grabbed
// thumb and the modifier keys; a non-zero entry is also a thumb drawn pressed.
struct RangeMoves {
    int lower = 0;
    int upper = 0;
};
RangeMoves RangeDragMoves(RangeGrab grab, bool shift, bool alt);

// Applies the deltas r (Position0) and l (Position1): neither leaves 0..1,
// a pair moving together keeps its ratio at the ends, and thumbs that would
// cross stop at each other (or meet in the middle when both move).
void ApplyRangeDeltas(double& position0, double& position1, double r, double l);

}  // namespace kw
