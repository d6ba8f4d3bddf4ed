#pragma once
// One processor rendered offline, block by block, as the engine runs a patch: sources play
// into its inlets, a recorder keeps every block of every outlet, and the processor runs on a
// signal context of its own whose clock advances after each block. Rendering runs with
// flush-to-zero and denormals-are-zero, like the audio thread.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <numbers>
#include <span>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDynSigContext.h"
#include "core/signal/MGNoise.h"
#include "platform/sync/DenormalGuard.h"
#include "tests/core/AllocCounter.h"
#include "tests/core/PinnedSecond.h"

namespace testkit {

constexpr unsigned N = MGBlockSize;
constexpr double kRate = MGSampleRate;

using Track = std::vector<float>;
// Sample n of what a source plays, n counted from the first block it plays.
using Signal = std::function<float(long n)>;

// Plays into one inlet: a signal, or else a block the test writes, which stays as written.
class Source : public MGDynSigPipe {
public:
    explicit Source(Signal signal = {}) : MGDynSigPipe(nullptr, 0, 1), play(std::move(signal)) {}
    void Process() override {
        if (!play) return;
        MGSignal& out = OutletSignal(0);
        for (unsigned i = 0; i < N; ++i, ++played) out[i] = play(played);
    }
    Signal play;
    long played = 0;  // samples played so far
};

// Keeps every block that reaches its inlets. Room for a thousand blocks is reserved at once,
// so that rendering them allocates nothing.
class Recorder : public MGDynSigPipe {
public:
    explicit Recorder(int inlets) : MGDynSigPipe(nullptr, inlets, 0), tracks(size_t(inlets)) {
        for (Track& t : tracks) t.reserve(1 << 18);
    }
    void Process() override {
        for (int k = 0; k < GetInletCount(); ++k) {
            const float* s = InletSignal(k).Data();
            tracks[size_t(k)].insert(tracks[size_t(k)].end(), s, s + N);
        }
    }
    // Room for `more` samples on every track.
    void Reserve(size_t more) {
        for (Track& t : tracks)
            if (t.capacity() < t.size() + more) t.reserve(std::max(t.size() + more, 2 * t.capacity()));
    }
    std::vector<Track> tracks;
};

// The property text of a processor, as a document line holds it.
inline std::string TableText(MGSignalProcessor& p) {
    std::ostringstream os;
    p.WriteProperties(os);
    return os.str();
}

// Reads a table text "{ v, v, ... }" as a document does; false when it does not parse.
inline bool ReadTable(MGSignalProcessor& p, const std::string& text) {
    std::istringstream is(text);
    p.ReadProperties(is);
    return !is.fail();
}

template <class P>
class Rig {
public:
    // A processor of the rig's own, which the context deletes. It is made in a pinned second,
    // so that every rig of a type starts from the same noise seeds.
    template <class... A>
    explicit Rig(A&&... args) : Rig(Make(std::forward<A>(args)...), true) {}
    // A processor made elsewhere (a contraption's, a test's own); it leaves with the rig.
    explicit Rig(P& processor) : Rig(processor, false) {}
    ~Rig() {
        if (!owned_) proc.SetContext(nullptr);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Inlet plays the signal, or the track and then silence, from the next block on.
    void Feed(int inlet, Signal signal) {
        Source& s = SourceOf(inlet);
        s.play = std::move(signal);
        s.played = 0;
    }
    void Feed(int inlet, Track samples) {
        Feed(inlet, [t = std::move(samples)](long n) { return size_t(n) < t.size() ? t[size_t(n)] : 0.0f; });
    }
    // The block that inlet reads from now on, filled; the test may write it between blocks.
    MGSignal& Feed(int inlet, float fill = 0.0f) {
        Source& s = SourceOf(inlet);
        s.play = {};
        return s.OutletSignal(0).Fill(fill);
    }
    // The source stays in the context, unconnected.
    void Unfeed(int inlet) {
        auto it = sources_.find(inlet);
        if (it == sources_.end()) return;
        context.Disconnect(it->second, 0, &proc, inlet);
        sources_.erase(it);
    }
    long Played(int inlet) const { return sources_.at(inlet)->played; }

    // The clock at a tempo and position, running.
    void Play(double bpm, double position) {
        context.SetTempo(bpm);
        context.SetClockPosition(position);
        context.StartClock();
    }

    // Renders blocks and gives what every outlet has played so far.
    const std::vector<Track>& Render(size_t blocks = 1) {
        recorder_->Reserve(blocks * N);
        RenderBlocks(blocks);
        return recorder_->tracks;
    }
    void RenderSeconds(double s) { Render(size_t(std::ceil(s * kRate / N))); }
    // Heap allocations while blocks render; the first block applies every initial value.
    long AllocationsWhileRendering(size_t blocks) {
        recorder_->Reserve(blocks * N);
        AllocCounter count;
        RenderBlocks(blocks);
        return count.Allocations();
    }

    // Everything an outlet played so far, and the block it holds now.
    const Track& Out(int outlet = 0) const { return recorder_->tracks[size_t(outlet)]; }
    const MGSignal& Block(int outlet = 0) const { return proc.OutletSignal(outlet); }
    void Forget() {
        for (Track& t : recorder_->tracks) t.clear();
    }

    // Values as a document gives them: the table's text, or one property's.
    void Read(const std::string& text) { ASSERT_TRUE(ReadTable(proc, text)) << text; }
    void Set(const std::string& name, const std::string& text) {
        MGPropertyTable& t = proc.GetPropertyTable();
        ASSERT_GE(t.IndexOf(name), 0) << name;
        std::istringstream in(text);
        t.FindProperty(name).Read(in);
    }
    void Set(const std::string& name, double value) {
        MGProperty& p = proc.GetPropertyTable().FindProperty(name);
        ASSERT_NE(&p, static_cast<MGProperty*>(&MGNullProperty)) << name;
        auto* d = dynamic_cast<MGDoubleProperty*>(&p);
        ASSERT_NE(d, nullptr) << name;
        d->SetValue(value);
    }

    MGDynSigContext context;
    P& proc;

private:
    template <class... A>
    static P& Make(A&&... args) {
        PinnedSecond pin(12345);
        return *new P(std::forward<A>(args)...);
    }
    Rig(P& processor, bool owned) : proc(processor), owned_(owned) {
        proc.SetContext(&context);
        recorder_ = new Recorder(proc.GetOutletCount());
        recorder_->SetContext(&context);
        for (int o = 0; o < proc.GetOutletCount(); ++o) context.Connect(&proc, o, recorder_, o);
        context.RebuildOrder();
    }
    // One source an inlet, connected once; the context deletes them.
    Source& SourceOf(int inlet) {
        auto it = sources_.find(inlet);
        if (it == sources_.end()) {
            auto* s = new Source;
            s->SetContext(&context);
            EXPECT_TRUE(context.Connect(s, 0, &proc, inlet)) << "inlet " << inlet;
            it = sources_.emplace(inlet, s).first;
        }
        return *it->second;
    }
    void RenderBlocks(size_t blocks) {
        plat::DenormalGuard ftz;
        for (size_t b = 0; b < blocks; ++b) context.ProcessBlock();
    }

    bool owned_;
    Recorder* recorder_ = nullptr;
    std::map<int, Source*> sources_;
};

template <class P>
Rig(P&) -> Rig<P>;

// Signals.
inline Signal Constant(float v) {
    return [=](long) { return v; };
}
inline Signal Impulse(long at = 0, float height = 1.0f) {
    return [=](long n) { return n == at ? height : 0.0f; };
}
inline Signal Sine(double hz, double amplitude) {
    return [=](long n) { return float(amplitude * std::sin(2 * std::numbers::pi * hz * double(n) / kRate)); };
}
// Reproducible noise in [-amplitude, amplitude).
inline Track Noise(size_t length, double amplitude = 1.0) {
    MGNoise noise(-amplitude, 2 * amplitude);
    noise.seed = 777;
    Track t(length);
    for (float& x : t) x = float(noise.Next());
    return t;
}

// A new processor's table: its names in order, its text (the initial values), and the
// processor's inlet and outlet counts.
inline void ExpectTable(MGSignalProcessor& p, const std::vector<std::string>& names, const std::string& text,
                        int inlets, int outlets) {
    MGPropertyTable& t = p.GetPropertyTable();
    ASSERT_EQ(t.GetCount(), int(names.size()));
    for (int i = 0; i < t.GetCount(); ++i) EXPECT_EQ(t.GetInfo(i).name, names[size_t(i)]);
    EXPECT_EQ(TableText(p), text);
    EXPECT_EQ(p.GetInletCount(), inlets);
    EXPECT_EQ(p.GetOutletCount(), outlets);
}

// The amplitude of the component at hz in x[from, from + n), by correlation; n should hold
// whole periods.
inline double Amplitude(const Track& x, double hz, size_t from = 0, size_t n = size_t(kRate)) {
    double re = 0.0, im = 0.0;
    for (size_t k = 0; k < n; ++k) {
        const double w = 2 * std::numbers::pi * hz * double(from + k) / kRate;
        re += x[from + k] * std::cos(w);
        im += x[from + k] * std::sin(w);
    }
    return 2.0 * std::hypot(re, im) / double(n);
}

inline double Decibels(double ratio) { return 20.0 * std::log10(ratio); }

inline double Rms(const Track& t, size_t first, size_t count) {
    double sum = 0.0;
    for (size_t n = first; n < first + count; ++n) sum += double(t[n]) * t[n];
    return std::sqrt(sum / double(count));
}

inline float Peak(std::span<const float> v, size_t from = 0, size_t to = size_t(-1)) {
    float m = 0.0f;
    for (size_t i = from; i < v.size() && i < to; ++i) m = std::max(m, std::fabs(v[i]));
    return m;
}

inline bool AllFinite(std::span<const float> v) {
    return std::all_of(v.begin(), v.end(), [](float x) { return std::isfinite(x); });
}
inline bool AllFinite(const MGSignal& s) { return AllFinite({s.Data(), N}); }

// Every sample a finite number no larger than limit; the first that is not, else -1.
inline long FirstBadSample(const Track& t, float limit) {
    for (size_t n = 0; n < t.size(); ++n)
        if (!(std::fabs(t[n]) <= limit)) return long(n);
    return -1;
}

// The first block (from 0) in which two renders differ, or -1.
inline long FirstDifferentBlock(const Track& a, const Track& b) {
    for (size_t n = 0; n < a.size() && n < b.size(); ++n)
        if (a[n] != b[n]) return long(n / N);
    return -1;
}

// Renders two rigs alike, one with change() made before block at; gives the first block in
// which the outlet's samples differ.
template <class P>
long BlockWhereChangeIsHeard(const std::function<void(Rig<P>&)>& setup, const std::function<void(P&)>& change,
                             size_t at, size_t blocks, int outlet = 0) {
    Rig<P> plain, changed;
    setup(plain);
    setup(changed);
    plain.Render(blocks);
    changed.Render(at);
    change(changed.proc);
    changed.Render(blocks - at);
    return FirstDifferentBlock(plain.Out(outlet), changed.Out(outlet));
}

}  // namespace testkit
