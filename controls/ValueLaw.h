#pragma once
// The law between a value control's position (0..1) and its value
// (Min..Max): linear, by log10 or by log2. Shared by the knob, the slider and
// the range slider. No Qt here.
#include <vector>

// Tick marks of the value controls.
enum TTickStyle { tsNone, tsAuto, tsManual };

namespace kw {

enum class ScaleLaw { Linear, Log10, Log2 };

// A law that cannot hold for these bounds (a logarithm of a bound that is
// not above zero) falls back to the linear one, so no position is ever NaN.
ScaleLaw EffectiveLaw(double min, double max, ScaleLaw law);

double PositionToValue(double position, double min, double max, ScaleLaw law);
// Above Max gives 1, below Min or not comparable (NaN) gives 0; Min equal to
// Max gives 0.
double ValueToPosition(double value, double min, double max, ScaleLaw law);

// Where a tick at value v sits: linear between Min and Max whatever the
// law; 0 when Min equals Max.
double TickPosition(double value, double min, double max);

// Automatic ticks strictly between Min and Max: Min + k x frequency for
// k = 1, 2, ... None for a frequency that is not above zero or not finite;
// never more than kMaxAutoTicks (more could not be told apart on screen).
constexpr int kMaxAutoTicks = 1000;
std::vector<double> AutoTickValues(double min, double max, double frequency);

// The tick offsets of a slider's track (pixels along the travel, 0 at Min),
// end ticks left out. A tick's offset is travel x its position under the law,
// truncated. Automatic ticks skip an offset equal to the previous drawn one;
// listed ticks, in list order, skip one exactly 2 beyond the previous drawn.
std::vector<int> TrackTickOffsets(TTickStyle style, double min, double max, double frequency,
                                  const std::vector<double>& ticks, ScaleLaw law, int travel);

}  // namespace kw
