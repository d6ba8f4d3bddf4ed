#pragma once
// The clock ticks that fall inside one block, for every module locked to the tempo clock.
//
// The next whole tick t = ceil(position) lies (t - position) x samples-per-tick samples into
// the block; further ticks follow every samples-per-tick samples while they stay inside it.
// Read the clock once at the start of Process:
//
//   SWTickWalker walker(GetContext());
//   unsigned done = 0;
//   int64_t tick;
//   unsigned at;
//   while (walker.Next(tick, at)) {
//       Render(done, at);  // the samples before the tick
//       done = at;
//       HandleTick(tick);
//   }
//   Render(done, MGBlockSize);
//
// Tick numbers are 64-bit and may be negative (an export pre-roll starts before 0); map them
// onto steps with Modulo / Divide, which floor. A clock whose values cannot be turned into
// ticks (samples per tick not finite or below 1, a position not finite or beyond 2^53) gives
// no ticks at all, and no block ever handles more than kMaxTicksPerBlock of them, so a
// broken tempo can neither hang the audio thread nor read outside a pattern.
#include <cstdint>

#include "core/signal/MGDynSigContext.h"
#include "core/signal/MGTicks.h"

class SWTickWalker {
public:
    // Ticks of a bar, and of a step (a sixteenth note).
    static constexpr int64_t kTicksPerBar = 96;
    static constexpr int64_t kTicksPerStep = 6;
    // Far above the three ticks a block holds at the highest tempo.
    static constexpr int kMaxTicksPerBlock = 64;

    // The clock of the context at the start of this block; no context reads as a stopped clock.
    explicit SWTickWalker(const MGDynSigContext* context);
    SWTickWalker(double position, double samplesPerTick, bool running);

    bool IsRunning() const { return running_; }
    // Whether the clock gives ticks; when false FirstTick and FirstOffset are 0.
    bool IsUsable() const { return usable_; }
    double GetPosition() const { return position_; }
    double GetSamplesPerTick() const { return samplesPerTick_; }
    // The first whole tick at or after the position, and the samples from the block start to it.
    int64_t FirstTick() const { return firstTick_; }
    double FirstOffset() const { return firstOffset_; }

    // The next tick inside the block and the sample it falls on (its offset truncated);
    // false once the block holds no more.
    bool Next(int64_t& tick, unsigned& sample);

    // Floored tick arithmetic for n > 0: right for negative ticks too.
    static int64_t Modulo(int64_t tick, int64_t n) { return MGTickModulo(tick, n); }
    static int64_t Divide(int64_t tick, int64_t n) { return MGTickDivide(tick, n); }

private:
    double position_;
    double samplesPerTick_;
    bool running_;
    bool usable_ = false;
    int64_t firstTick_ = 0;
    double firstOffset_ = 0.0;
    // The walk.
    int64_t tick_ = 0;
    double offset_ = 0.0;
    int handled_ = 0;
};
