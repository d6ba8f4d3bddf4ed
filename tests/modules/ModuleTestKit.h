#pragma once
// Runs one processor in a signal graph of its own, block by block: a feeder pipe plays
// test signals into its inlets and a recorder pipe keeps what comes out of its outlets.
#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDynSigContext.h"
#include "platform/sync/DenormalGuard.h"

namespace modtest {

constexpr double kTwoPi = 6.283185307179586;

// Sample n of an inlet's test signal.
using Signal = std::function<float(long n)>;

inline Signal Silence() {
    return [](long) { return 0.0f; };
}
inline Signal Sine(double hz, double amplitude) {
    return [=](long n) { return static_cast<float>(amplitude * std::sin(kTwoPi * hz * n / 44100.0)); };
}
inline Signal Constant(float v) {
    return [=](long) { return v; };
}
inline Signal Impulse(long at = 0, float height = 1.0f) {
    return [=](long n) { return n == at ? height : 0.0f; };
}

class Feeder : public MGDynSigPipe {
public:
    Feeder(MGDynSigContext* c, std::vector<Signal> signals)
        : MGDynSigPipe(c, 0, static_cast<int>(signals.size())), signals_(std::move(signals)) {}
    void Process() override {
        for (size_t o = 0; o < signals_.size(); ++o)
            for (unsigned i = 0; i < MGBlockSize; ++i) OutletSignal(int(o))[i] = signals_[o](frame_ + long(i));
        frame_ += MGBlockSize;
    }
    std::vector<Signal> signals_;

private:
    long frame_ = 0;
};

class Recorder : public MGDynSigPipe {
public:
    Recorder(MGDynSigContext* c, int inlets) : MGDynSigPipe(c, inlets, 0), out(size_t(inlets)) {}
    void Process() override {
        if (!recording) return;
        for (int i = 0; i < GetInletCount(); ++i) {
            const MGSignal& s = InletSignal(i);
            out[size_t(i)].insert(out[size_t(i)].end(), s.Data(), s.Data() + MGBlockSize);
        }
    }
    std::vector<std::vector<float>> out;
    bool recording = true;
};

// The processor between a feeder (one signal per inlet; an empty signal leaves the inlet
// unconnected) and a recorder on every outlet. The context owns all three.
template <class Processor>
class Rig {
public:
    explicit Rig(std::vector<Signal> inputs = {}) : processor(new Processor) {
        processor->SetContext(&context);
        const int inlets = processor->GetInletCount();
        inputs.resize(size_t(inlets));
        std::vector<Signal> played;
        for (const Signal& s : inputs) played.push_back(s ? s : Silence());
        feeder = new Feeder(&context, played);
        for (int i = 0; i < inlets; ++i)
            if (inputs[size_t(i)]) context.Connect(feeder, i, processor, i);
        recorder = new Recorder(&context, processor->GetOutletCount());
        for (int o = 0; o < processor->GetOutletCount(); ++o) context.Connect(processor, o, recorder, o);
    }

    // Blocks rendered (and recorded) with flush-to-zero on, as the audio thread runs.
    void Run(int blocks) {
        plat::DenormalGuard ftz;
        for (int b = 0; b < blocks; ++b) context.ProcessBlock();
    }
    void RunSeconds(double s) { Run(static_cast<int>(std::ceil(s * 44100.0 / MGBlockSize))); }
    // Blocks rendered without keeping them.
    void Skip(int blocks) {
        recorder->recording = false;
        Run(blocks);
        recorder->recording = true;
    }
    void Clear() {
        for (auto& o : recorder->out) o.clear();
    }
    std::vector<float>& Out(int outlet = 0) { return recorder->out[size_t(outlet)]; }

    // Sets a property by name as a document would hold it.
    void Set(const std::string& name, double value) {
        auto& p = dynamic_cast<MGDoubleProperty&>(processor->GetPropertyTable().FindProperty(name));
        p.SetValue(value);
    }

    MGDynSigContext context;
    Processor* processor;
    Feeder* feeder;
    Recorder* recorder;
};

// The amplitude of the component at hz in x[from, from + n), by correlation; n should
// hold whole periods.
inline double Amplitude(const std::vector<float>& x, double hz, size_t from, size_t n) {
    double re = 0, im = 0;
    for (size_t k = 0; k < n; ++k) {
        const double w = kTwoPi * hz * double(from + k) / 44100.0;
        re += x[from + k] * std::cos(w);
        im += x[from + k] * std::sin(w);
    }
    return 2.0 * std::sqrt(re * re + im * im) / double(n);
}

inline double Decibels(double ratio) { return 20.0 * std::log10(ratio); }

inline bool AllFinite(const std::vector<float>& x) {
    for (float v : x)
        if (!std::isfinite(v)) return false;
    return true;
}

inline double Peak(const std::vector<float>& x, size_t from = 0) {
    double m = 0;
    for (size_t k = from; k < x.size(); ++k) m = std::max(m, double(std::fabs(x[k])));
    return m;
}

// The property text of a processor, as a document line holds it.
inline std::string TableText(MGSignalProcessor& p) {
    std::ostringstream os;
    p.WriteProperties(os);
    return os.str();
}

}  // namespace modtest
