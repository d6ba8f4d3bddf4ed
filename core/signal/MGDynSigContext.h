#pragma once
// The signal graph of one document: its pipes, their connections, the order in which they
// run, the limiters that break feedback loops, and the tempo clock.
//
// The context is its own lock. ProcessBlock and Reset take it; the graph operations do not:
// whoever changes the graph while audio runs holds it (and the global graph lock) around them.
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <vector>

#include "core/signal/MGDCBlocker.h"
#include "core/signal/MGDynSigPipe.h"
#include "core/signal/MGMutex.h"
#include "core/signal/MGNoise.h"

class MGDynSigContext : public MGMutex {
public:
    class OutletLimiter;

    static constexpr int kTicksPerBeat = 24;
    static constexpr double kMinTempo = 1.0;
    static constexpr double kMaxTempo = 999.0;

    MGDynSigContext();
    // Deletes the pipes still registered (last registered first) and the limiters.
    ~MGDynSigContext();

    // Registration; MGDynSigPipe::SetContext calls these. Removing a pipe drops its connections.
    void AddPipe(MGDynSigPipe* pipe);
    void RemovePipe(MGDynSigPipe* pipe);

    // False, with nothing changed, for an index out of range or a pipe not registered here.
    // An identical second connection makes the inlet sum that source twice.
    bool Connect(MGDynSigPipe* source, int outlet, MGDynSigPipe* destination, int inlet);
    // True also when there was no such connection (then nothing changes).
    bool Disconnect(MGDynSigPipe* source, int outlet, MGDynSigPipe* destination, int inlet);

    // Depth first from every terminal pipe, sources before consumers; a connection that
    // closes a loop gets a limiter on its source outlet and is read one block late.
    void RebuildOrder();

    void Reset();         // every scheduled pipe, in order
    void ProcessBlock();  // one block of the whole graph; allocates nothing

    // "All Pipes:", "Terminal Pipes:" and "Update List:" with each pipe's class and address.
    void Dump(std::ostream& out) const;

    bool IsScheduled(const MGDynSigPipe* pipe) const { return pipe->stamp_ == generation_; }
    const std::vector<MGDynSigPipe*>& GetAllPipes() const { return allPipes_; }
    const std::vector<MGDynSigPipe*>& GetTerminalPipes() const { return terminalPipes_; }
    const std::vector<MGDynSigPipe*>& GetUpdateList() const { return updateList_; }
    const std::vector<OutletLimiter*>& GetActiveLimiters() const { return activeLimiters_; }

    // The tempo clock counts ticks (24 a beat). The user-interface thread and the engine set
    // it while the audio thread advances it, so every field is atomic. During Process a pipe
    // sees the position at the start of the block; a position set while a block runs is kept.
    void StartClock() { clockRunning_ = true; }
    void StopClock() { clockRunning_ = false; }
    bool IsClockRunning() const { return clockRunning_; }
    double GetClockPosition() const { return clockPosition_; }
    void SetClockPosition(double ticks) { clockPosition_ = ticks; }
    double GetSamplesPerTick() const { return samplesPerTick_; }
    double GetTempo() const { return MGSampleRate / samplesPerTick_ * 60 / kTicksPerBeat; }
    // Beats per minute, held within kMinTempo .. kMaxTempo; a value that is not finite or
    // not above 0 is refused and the old tempo stays.
    bool SetTempo(double bpm);

private:
    struct WalkFrame {
        MGDynSigPipe* pipe;
        size_t inlet;
        size_t source;
    };
    void VisitPipe(MGDynSigPipe* pipe);
    void WantLimiter(MGDynSigPipe* source, int outlet);
    bool HasLimiterOn(const MGDynSigPipe* pipe) const;
    bool Owns(const MGDynSigPipe* pipe) const { return pipe && pipe->context_ == this; }
    // Both pipes registered here and both indices in range.
    bool IsValidLink(const MGDynSigPipe* source, int outlet, const MGDynSigPipe* destination, int inlet) const;

    bool destroying_ = false;
    int generation_ = 0;
    std::vector<MGDynSigPipe*> terminalPipes_;  // pipes without outlets, in registration order
    std::vector<MGDynSigPipe*> updateList_;     // processing order
    std::vector<MGDynSigPipe*> allPipes_;       // registration order
    std::vector<OutletLimiter*> activeLimiters_;
    std::vector<OutletLimiter*> spareLimiters_;  // only during a rebuild
    std::vector<WalkFrame> walk_;                // the depth-first walk's stack, kept for reuse

    std::atomic<double> clockPosition_{0.0};
    std::atomic<double> samplesPerTick_{MGSampleRate * (1.0 / 48)};  // 120 beats per minute
    std::atomic<bool> clockRunning_{false};
};

// Dither, DC blocker and level limiter on an outlet that closes a feedback loop, so that a
// loop can neither grow without bound nor carry a DC offset, a denormal tail or a NaN for ever.
class MGDynSigContext::OutletLimiter {
public:
    enum State : uint8_t { Idle = 0, Attack = 1, Hold = 2, Release = 3 };

    // The graph's limiter on (source pipe, outlet): threshold 1.0, clip 2.0, 0.05 s ramps.
    OutletLimiter(MGDynSigPipe* sourcePipe, int outletIndex);
    // A limiter with other levels, for use inside a processor.
    OutletLimiter(float threshold, float clipLevel, int attackLength, int releaseLength);

    // The level limiter alone, one block; in and out may be the same signal.
    void Process(const MGSignal& in, MGSignal& out);
    // What the graph does to the outlet at the end of a block, in place: clear non-finite
    // samples, add the dither, block DC, limit.
    void Apply(MGSignal& signal);

    float threshold;
    float clipLevel;
    int attackLength;
    int holdLength = 0;
    int releaseLength;
    uint8_t state = Idle;
    float gain = 1.0f;
    float slope = 0.0f;
    int counter = 0;
    MGDCBlocker dcBlocker;
    MGNoise dither{-3.0517578125e-8, 6.103515625e-8};
    MGDynSigPipe* sourcePipe = nullptr;
    int outletIndex = 0;
};

// Tick arithmetic that stays right for negative positions (an export pre-roll starts
// before 0): the floored quotient and the modulo that goes with it, for n > 0.
inline int64_t MGTickDivide(int64_t tick, int64_t n) {
    const int64_t q = tick / n;
    return (tick % n != 0 && tick < 0) ? q - 1 : q;
}
inline int64_t MGTickModulo(int64_t tick, int64_t n) {
    const int64_t r = tick % n;
    return r < 0 ? r + n : r;
}
