#pragma once
// The signal graph of one document: its pipes, their connections, the order in which they
// run, the limiters that break feedback loops, and the tempo clock.
//
// The context is its own lock. ProcessBlock and Reset take it; the graph operations do not:
// whoever changes the graph while audio runs holds it (and the global graph lock) around them.
#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/signal/MGDynSigPipe.h"
#include "core/signal/MGMutex.h"
#include "platform/containers/SlotList.h"

class MGDynSigContext : public MGMutex {
public:
    // The limiter on an outlet that closes a loop (core/signal/MGOutletLimiter.h).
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

    // Many changes in a row (a document read or cleared, a selection deleted) rebuild the
    // order once, at the end, instead of after each: the order is held from HoldOrder to the
    // matching ReleaseOrder, which rebuilds it when a change asked for that. Meanwhile a
    // connection leaves the order as it was: a pipe that is not scheduled yet is not
    // processed, and what a scheduled one reads from it stays silent. A removed pipe still
    // leaves the order at once, with the limiters on its outlets, but its place in the lists
    // stays empty until the release. Both calls are graph changes (the graph locks held
    // around them).
    void HoldOrder() { ++orderHolds_; }
    void ReleaseOrder();
    // Takes every pipe out of the order and every limiter away, until the next rebuild: the
    // pipes of a whole graph then go one after the other without a look for themselves in
    // the order. For clearing under a hold.
    void ClearOrder();

    void Reset();         // every scheduled pipe, in order
    // Before an export: every pipe's outlets silent and its ClearMemory, and every limiter
    // as it was made. Not part of Reset: live playing keeps its memories.
    void ClearMemory();
    void ProcessBlock();  // one block of the whole graph; allocates nothing

    // A pipe that is exported through what plays (it could not make a copy of its own), and
    // why.
    struct ThroughPlaying {
        MGDynSigPipe* pipe;
        std::string why;
    };
    // Before an export's Reset: every scheduled pipe's BeginOfflineRender; the pipes that
    // are exported through what plays are returned.
    std::vector<ThroughPlaying> BeginOfflineRender();
    // After the export, on every path out: every pipe's EndOfflineRender.
    void EndOfflineRender();

    // "All Pipes:", "Terminal Pipes:" and "Update List:" with each pipe's class and address.
    void Dump(std::ostream& out) const;

    bool IsScheduled(const MGDynSigPipe* pipe) const { return pipe->stamp_ == generation_; }
    // While the order is held, a pipe removed meanwhile leaves an empty slot (none) in these,
    // until the release; outside a hold every slot is filled.
    const std::vector<MGDynSigPipe*>& GetAllPipes() const { return allPipes_.Slots(); }
    const std::vector<MGDynSigPipe*>& GetTerminalPipes() const { return terminalPipes_.Slots(); }
    const std::vector<MGDynSigPipe*>& GetUpdateList() const { return updateList_.Slots(); }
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
    using Link = MGDynSigPipe::Link;
    // Takes the connection out of both its lists, in time that does not grow with them, and
    // deletes it.
    void Unlink(Link* link);
    // The connections between the same two ends, in connection order (which both lists keep):
    // Disconnect takes the first of them and a pipe that goes the last, each found at once
    // however many connections the two lists hold.
    struct Ends {
        const MGDynSigPipe* source;
        int outlet;
        const MGDynSigPipe* destination;
        int inlet;
        bool operator==(const Ends&) const = default;
    };
    struct EndsHash {
        std::size_t operator()(const Ends& e) const noexcept;
    };
    struct SameEnds {
        std::vector<Link*> links;
        std::size_t first = 0;  // those before it went
    };
    static Ends EndsOf(const Link* l) { return {l->source, l->outlet, l->destination, l->inlet}; }
    // Takes the pipe out of one of the lists of pipes: at once, or leaving its slot empty while
    // the order is held.
    template <class List>
    void Vacate(List& list, MGDynSigPipe* pipe);
    // The connection lists that removals left empty slots in are closed up at the end of the
    // change, or of the hold: each once, however many connections left it.
    void MarkUntidy(MGDynSigPipe* pipe);
    void TidyUp();
    // Deletes the limiters in force on the pipe's outlets (it goes while the order is held).
    void DropLimitersOn(MGDynSigPipe* pipe);
    // Rebuilds the order now, or at the end of a hold.
    void Reorder();
    void VisitPipe(MGDynSigPipe* pipe);
    void WantLimiter(MGDynSigPipe* source, int outlet);
    bool Owns(const MGDynSigPipe* pipe) const { return pipe && pipe->context_ == this; }
    // Both pipes registered here and both indices in range.
    bool IsValidLink(const MGDynSigPipe* source, int outlet, const MGDynSigPipe* destination, int inlet) const;

    bool destroying_ = false;
    // How often the order was rebuilt so far, the measure of a graph change's
    // work: tests read it through the probe.
    friend struct MGDynSigContextProbe;
    friend struct MGDynSigContextLists;  // and which pipes' lists wait to be closed up
    long rebuilds_ = 0;
    int orderHolds_ = 0;
    bool orderStale_ = false;  // a held change asked for a rebuild
    bool vacated_ = false;     // a held removal left empty slots
    int generation_ = 0;
    plat::SlotList<MGDynSigPipe, &MGDynSigPipe::terminalAt_> terminalPipes_;  // without outlets, registration order
    plat::SlotList<MGDynSigPipe, &MGDynSigPipe::orderedAt_> updateList_;      // processing order
    plat::SlotList<MGDynSigPipe, &MGDynSigPipe::listedAt_> allPipes_;         // registration order
    plat::SlotList<MGDynSigPipe, &MGDynSigPipe::untidyAt_> untidy_;  // pipes with empty slots in their links
    std::vector<OutletLimiter*> activeLimiters_;
    std::vector<OutletLimiter*> spareLimiters_;  // only during a rebuild
    std::vector<WalkFrame> walk_;                // the depth-first walk's stack, kept for reuse
    std::unordered_map<Ends, SameEnds, EndsHash> byEnds_;

    std::atomic<double> clockPosition_{0.0};
    std::atomic<double> samplesPerTick_{MGSampleRate * (1.0 / 48)};  // 120 beats per minute
    std::atomic<bool> clockRunning_{false};
};
