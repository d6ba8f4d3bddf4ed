#pragma once
// A processor in a signal context of its own: players feed chosen inlets block by block,
// a recorder keeps every outlet. Rendering goes through the context, as in the program.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDynSigContext.h"
#include "core/signal/MGNoise.h"
#include "tests/core/AllocCounter.h"
#include "tests/core/PinnedSecond.h"

namespace fxtest {

constexpr unsigned N = MGBlockSize;
constexpr double kRate = MGSampleRate;

using Track = std::vector<float>;

// Plays its samples, then silence.
class Player : public MGDynSigPipe {
public:
    explicit Player(Track samples) : MGDynSigPipe(nullptr, 0, 1), samples_(std::move(samples)) {}
    void Process() override {
        float* o = OutletSignal(0).Data();
        for (unsigned i = 0; i < N; ++i, ++position_) o[i] = position_ < samples_.size() ? samples_[position_] : 0.0f;
    }

private:
    Track samples_;
    size_t position_ = 0;
};

// Keeps what its inlets read; the room is reserved before a run, so keeping allocates nothing.
class Recorder : public MGDynSigPipe {
public:
    explicit Recorder(int inlets) : MGDynSigPipe(nullptr, inlets, 0), tracks(size_t(inlets)) {}
    void Process() override {
        for (int k = 0; k < GetInletCount(); ++k) {
            const float* s = InletSignal(k).Data();
            tracks[size_t(k)].insert(tracks[size_t(k)].end(), s, s + N);
        }
    }
    void Reserve(size_t more) {
        for (Track& t : tracks) t.reserve(t.size() + more);
    }
    std::vector<Track> tracks;
};

template <class P>
class Rig {
public:
    Rig() {
        {
            // Every rig starts from the same noise seeds.
            testkit::PinnedSecond pin(12345);
            proc = new P;
        }
        proc->SetContext(&context);
        recorder = new Recorder(proc->GetOutletCount());
        recorder->SetContext(&context);
        for (int o = 0; o < proc->GetOutletCount(); ++o) context.Connect(proc, o, recorder, o);
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // The context deletes the pipes.
    void Feed(int inlet, Track samples) {
        auto* player = new Player(std::move(samples));
        player->SetContext(&context);
        context.Connect(player, 0, proc, inlet);
    }

    // Sets properties from a table text, as a document does: "{ v, v, ... }".
    void Read(const std::string& text) {
        std::istringstream is(text);
        is >> proc->GetPropertyTable();
        ASSERT_FALSE(is.fail()) << text;
    }

    // Renders blocks and gives what every outlet has played since the rig was built.
    const std::vector<Track>& Run(size_t blocks) {
        recorder->Reserve(blocks * N);
        for (size_t b = 0; b < blocks; ++b) context.ProcessBlock();
        return recorder->tracks;
    }
    const Track& Out(int outlet = 0) const { return recorder->tracks[size_t(outlet)]; }

    MGDynSigContext context;
    P* proc;
    Recorder* recorder;
};

// A new processor's table: its names in order, its text (the initial values), and the
// processor's inlet and outlet counts.
inline void ExpectTable(MGSignalProcessor& p, const std::vector<std::string>& names, const std::string& text,
                        int inlets, int outlets) {
    MGPropertyTable& t = p.GetPropertyTable();
    ASSERT_EQ(t.GetCount(), int(names.size()));
    for (int i = 0; i < t.GetCount(); ++i) EXPECT_EQ(t.GetInfo(i).name, names[size_t(i)]);
    std::ostringstream os;
    os << t;
    EXPECT_EQ(os.str(), text);
    EXPECT_EQ(p.GetInletCount(), inlets);
    EXPECT_EQ(p.GetOutletCount(), outlets);
}

inline Track Impulse(size_t length, size_t at = 0, float level = 1.0f) {
    Track t(length, 0.0f);
    t[at] = level;
    return t;
}

inline Track Sine(double hz, size_t length, double amplitude = 1.0) {
    Track t(length);
    for (size_t n = 0; n < length; ++n) t[n] = float(amplitude * std::sin(2 * std::numbers::pi * hz * double(n) / kRate));
    return t;
}

// Reproducible noise in [-amplitude, amplitude).
inline Track Noise(size_t length, double amplitude = 1.0) {
    MGNoise noise(-amplitude, 2 * amplitude);
    noise.seed = 777;
    Track t(length);
    for (float& x : t) x = float(noise.Next());
    return t;
}

// The amplitude of a whole-hertz sine in one second of a track from first on.
inline double Amplitude(const Track& t, size_t first, double hz) {
    double re = 0.0, im = 0.0;
    const size_t count = size_t(kRate);
    for (size_t n = 0; n < count; ++n) {
        const double w = 2 * std::numbers::pi * hz * double(n) / kRate;
        re += t[first + n] * std::cos(w);
        im += t[first + n] * std::sin(w);
    }
    return 2 * std::hypot(re, im) / double(count);
}

inline double Rms(const Track& t, size_t first, size_t count) {
    double sum = 0.0;
    for (size_t n = first; n < first + count; ++n) sum += double(t[n]) * t[n];
    return std::sqrt(sum / double(count));
}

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

// Renders the rig twice, once with change() made before block at; gives the first block
// in which the outlet's samples differ.
template <class P>
long BlockWhereChangeIsHeard(const std::function<void(Rig<P>&)>& setup, const std::function<void(P&)>& change,
                             size_t at, size_t blocks, int outlet = 0) {
    Rig<P> plain, changed;
    setup(plain);
    setup(changed);
    plain.Run(blocks);
    changed.Run(at);
    change(*changed.proc);
    changed.Run(blocks - at);
    return FirstDifferentBlock(plain.Out(outlet), changed.Out(outlet));
}

// Heap allocations while the rig renders blocks, the first (which applies every initial
// value) included.
template <class P>
long AllocationsWhileRendering(Rig<P>& rig, size_t blocks) {
    rig.recorder->Reserve(blocks * N);
    AllocCounter count;
    for (size_t b = 0; b < blocks; ++b) rig.context.ProcessBlock();
    return count.Allocations();
}

}  // namespace fxtest
