/*
 * Runs the grains over a delay line once per block. Process copies the input, takes property
 * changes, lets the sounding grains read the line and then starts the onsets due. The grain sum in
 * the outlets next goes through FeedBack, and WriteLine stores the result. Only then is the dry
 * input mixed in. That order matters: the feedback must see grains alone, and since the line is
 * written last, a grain can read nothing newer than the previous block.
 */
#include "modules/granulators/SWDLGranulator.h"

#include <algorithm>
#include <cmath>

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/SWTickWalker.h"
#include "modules/common/ValueGuards.h"
#include "modules/granulators/SWGrainPanLaw.h"
#include "modules/granulators/SWGrainQuantiser.h"

namespace {

constexpr double kTwoPi = 6.283185307179586;
constexpr double kBlockSeconds = MGBlockSize / MGSampleRate;
constexpr int kLimiterRamp = static_cast<int>(MGSampleRate * 0.05);  // 2205
constexpr double kLongestDelay = 9500.0;  // milliseconds
constexpr double kMaxInputGain = 1.5, kMaxFeedback = 0.9;

// The coefficient z of a one-pole filter at hz.
float OnePoleZ(double hz) {
    // Solves for the half-power point of y = (1 - z)x + zy, which gives z² - 2dz + 1 = 0. The
    // smaller root is taken because it stays below 1 and keeps the filter stable.
    const double d = 2.0 - std::cos(kTwoPi * hz / MGSampleRate);
    return static_cast<float>(d - std::sqrt(d * d - 1.0));
}

}  // namespace

SWDLGranulator::SWDLGranulator()
    : SWGranulator(1, 2), limiter_(0.95f, 1.5f, kLimiterRamp, kLimiterRamp), lowPassZ_(OnePoleZ(16000.0)) {}

MGPropertyTable& SWDLGranulator::GetPropertyTable() {
    // A function-local static, so the description is built once, by the first call, and shared by
    // the tables of later instances.
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& ms = MGTimeMillisecondsUnits::Instance();
        const MGPropertyUnits& fraction = MGFractionUnits::Instance();
        c.AddProperty(table_, inputGain, "InputGain", MGGainUnits::Instance(), 0.0, kMaxInputGain, true);
        c.AddProperty(table_, amplitude, "Amplitude", MGVolumeUnits::Instance(), 0.0, 1.0, true);
        c.AddProperty(table_, panning, "Panning", MGPanningUnits::Instance(), 0.0, 1.0, true);
        c.AddProperty(table_, delayTime, "DelayTime", ms, 0.0, kLongestDelay, true);
        c.AddProperty(table_, freeze, "Freeze", MGAbstractUnits::Instance(), 0, 1, false);
        c.AddProperty(table_, feedback, "Feedback", fraction, 0.0, kMaxFeedback, true);
        c.AddProperty(table_, wetDryMix, "WetDryMix", fraction, 0.0, 1.0, true);
        c.AddProperty(table_, pitchScaler, "PitchScaler", MGTranspositionUnits::Instance(), 0.25, 4.0, true);
        c.AddProperty(table_, interonsetTime, "InteronsetTime", ms, 0.5, 2000.0, true);
        AddClosingProperties(c, table_);
    });
    table_.SetClassInfo(info);
    return table_;
}

double SWDLGranulator::PitchFeedbackShare(double pitchLow, double pitchHigh) {
    // 0.25 .. 4 maps onto 0 .. 1; c is how far the range's centre lies from unison and
    // (b - a) / 2 its half width. The centre is (a + b) x 0.5, on purpose: a + b x 0.5 would
    // not treat the two ends alike, and a range at unison (1 .. 1) would let 0.98 of the
    // feedback through instead of 0.05, about twenty times as much, so the grains would ring.
    const double a = (std::log10(pitchLow) + 0.60206) / 1.20412;
    const double b = (std::log10(pitchHigh) + 0.60206) / 1.20412;
    const double c = (a + b) * 0.5 - 0.5;
    // Unison (1 .. 1) gives j = 1 and so a share of 0.05. Both 2 .. 2 (c = 0.25, no width) and 0.5
    // .. 2 (c = 0, half width 0.25) give j = exp(-3.75), about 0.024, and a share near 0.98.
    const double j = std::exp(-15.0 * ((b - a) * 0.5 + std::fabs(c)));
    return (1.0 - j) / (1.0 - std::exp(-15.0)) * 0.95 + 0.05;
}

double SWDLGranulator::FeedbackGain(double feedback, double meanAmplitude, double pitchShare) {
    const double gain = feedback * 0.95 / (std::max(meanAmplitude, 0.0) * 0.9 + 0.1) * pitchShare;
    return std::isfinite(gain) ? gain : 0.0;
}

void SWDLGranulator::FollowRanges() {
    // A shortest grain of 30 ms puts the high-pass at 2000 / 30 + 50, about 117 Hz; one of 5 ms
    // puts it at 450 Hz.
    const Followed changed = SWGranulator::FollowRanges(delayTime, kLongestDelay);
    // The feedback's high-pass follows the shortest grain.
    if (changed.duration) highPassZ_ = OnePoleZ(2000.0 / durationGen_.Offset() + 50.0);
    if (changed.pitch) pitchFeedback_ = PitchFeedbackShare(pitchGen_.Offset(), pitchGen_.Highest());
    if (interonsetTime.TakeChanged()) {
        // In samples.
        const MGRangeProperty::Range r = interonsetTime.GetValue();
        // The 0.5 ms floor is about 22 samples, so each draw moves the onset chain forward and the
        // loop in PlayOnsets ends.
        const double low = SWGrainValue::InteronsetTime(r.low) * MGSampleRate * 0.001;
        onsetGen_.Set(low, SWGrainValue::InteronsetTime(r.high) * MGSampleRate * 0.001);
    }
}

void SWDLGranulator::ClearMemory() {
    SWGranulator::ClearMemory();
    // The base class restarts only the shared generators, so this one needs its own restart. The
    // filter and limiter states go too, or they would leak old sound into the emptied line.
    onsetGen_.Restart();
    delayLine_.Clear();
    limiter_.Clear();
    lowPassY_ = 0.0f;
    highPassS_ = 0.0f;
    dcBlocker_ = MGDCBlocker{};
    dither_.Restart();
    frozen_ = false;
    freezeWanted_ = false;
}

void SWDLGranulator::Process() {
    input_.Copy(InletSignal(0));
    FollowRanges();
    if (freeze.TakeChanged()) freezeWanted_ = freeze.GetValue();
    // The head stands still through this block only when the line was frozen and stays so.
    headStands_ = frozen_ && freezeWanted_;

    float* left = OutletSignal(0).Data();
    float* right = OutletSignal(1).Data();
    // This comes before PlayOnsets so that grains ending now free their slots for new ones, and
    // because a new grain renders its own first block.
    RenderGrains([&](SWDLGrain& g) { return RenderGrain(g, left, right); });

    // Level: one over the root of the mean overlap once grains overlap, and the shape's loss.
    const double meanOnset = onsetGen_.Mean();
    const double meanLength = durationGen_.Mean() * 0.001 * MGSampleRate;
    // With means of 22.5 ms between onsets and 35 ms per grain, the overlap is 1.56 and h is 0.80;
    // a mean shape of 0.5 then raises the level to 1.20.
    const double h = meanOnset > meanLength ? 1.0 : 1.0 / std::sqrt(meanLength / meanOnset);
    const double e = h * (2.0 - shapeGen_.Mean());

    SWGrainQuantiser quantiser;
    quantiser.Setup(SWTickWalker(GetContext()), quantizeAmount.GetValue(), quantizeClocks.GetValue());

    // A pending onset beyond the longest inter-onset time (the range just shrank) is drawn again.
    if (onsetGen_.Highest() < nextOnset_)
        nextOnset_ = static_cast<std::int32_t>(onsetGen_.Draw());
    // Quantising moves only the grain's start. The chain goes on from the unquantised w, so the
    // pull towards the grid does not accumulate.
    PlayOnsets(
        [&](SWDLGrain& g, std::int32_t w) {
            StartGrain(g, quantiser.Start(w), e);
            return RenderGrain(g, left, right);
        },
        [&](std::int32_t w) { return static_cast<std::int32_t>(w + onsetGen_.Draw()); });

    FeedBack(x_);
    WriteLine(x_);

    if (wetDryMix.TakeChanged()) mix_.SetMix(modguard::HoldWithin(wetDryMix.GetValue(), 0.0, 1.0));
    mix_.Apply(input_, OutletSignal(0));
    mix_.Apply(input_, OutletSignal(1));
}

void SWDLGranulator::StartGrain(SWDLGrain& g, std::int32_t start, double level) {
    const Draw v = DrawGrain();
    const double d = v.duration * 0.001;  // seconds

    g.rate = static_cast<float>(v.pitch);
    // The extra block is needed because this block's input is not in the line yet. The minimum
    // below grows with pitch and length: at rate 4 and 0.5 s it is 1.5 s plus four blocks, or 2 s
    // plus four blocks when frozen.
    g.delay = v.position * 0.001 + start / MGSampleRate + kBlockSeconds;
    // Far enough behind the write head that the grain never overtakes it: a faster grain
    // gains on a moving head; while frozen the head stands and every grain gains on it.
    if (freezeWanted_)
        g.delay = std::max(g.delay, g.rate * kBlockSeconds + g.rate * d);
    else if (g.rate > 1.0f)
        g.delay = std::max(g.delay, (g.rate - 1.0) * d + g.rate * kBlockSeconds);

    g.startOffset = start;
    const SWGrainSegments s = SWGrainSegments::Make(d * MGSampleRate, v.shape, v.skew);
    g.sustain = s.sustain;
    g.attack = s.attack;
    g.decay = s.decay;

    const float l = static_cast<float>(v.amplitude * level);
    // Kept off the ends because an equal-power curve reaches zero at one of them, and the left
    // gain is a divisor below.
    const double pan = std::clamp(v.pan, 0.01, 0.99);
    const MGTableLookup& law = SWGrainPanLaw();
    g.leftGain = law.Lookup(pan);
    g.rightRatio = law.Lookup(1.0 - pan) / g.leftGain;
    // The left gain is folded into the envelope, so rendering needs just the ratio for the right
    // outlet. Without an attack the grain starts at full level.
    g.envelope = (g.attack > 0 ? 0.0f : l) * g.leftGain;
    g.increment = g.attack > 0 ? g.leftGain * l / static_cast<float>(g.attack) : 0.0f;
    g.state = SWDLGrain::Waiting;
}

bool SWDLGranulator::RenderGrain(SWDLGrain& g, float* left, float* right) {
    constexpr std::int32_t block = MGBlockSize;
    // A quantised start may lie beyond this block. One 2.5 blocks away passes two silent calls and
    // begins halfway through the third, holding its slot meanwhile.
    if (g.startOffset >= block) {
        g.startOffset -= block;
    } else {
        delayLine_.ReadAtRate(read_, g.delay, g.rate);
        const float* s = read_.Data();
        std::int32_t i = g.startOffset;
        g.startOffset = 0;
        float env = g.envelope;
        const float inc = g.increment;
        const float ratio = g.rightRatio;
        if (g.state == SWDLGrain::Waiting) g.state = SWDLGrain::Attack;
        // The stages are separate ifs sharing i, so a short grain can pass through several in one
        // block. An empty stage runs zero samples and hands over at once.
        if (g.state == SWDLGrain::Attack) {
            const std::int32_t n = std::min(block - i, g.attack);
            for (const std::int32_t end = i + n; i < end; ++i) {
                env += inc;
                const float v = s[i] * env;
                left[i] += v;
                right[i] += v * ratio;
            }
            g.attack -= n;
            if (g.attack == 0) g.state = SWDLGrain::Sustain;
        }
        if (g.state == SWDLGrain::Sustain) {
            const std::int32_t n = std::min(block - i, g.sustain);
            for (const std::int32_t end = i + n; i < end; ++i) {
                const float v = s[i] * env;
                left[i] += v;
                right[i] += v * ratio;
            }
            g.sustain -= n;
            if (g.sustain == 0) {
                g.state = SWDLGrain::Decay;
                // The step is taken from the envelope actually reached, so the decay lands on zero
                // despite rounding in the attack.
                g.increment = g.decay > 0 ? env / static_cast<float>(g.decay) : 0.0f;
            }
        }
        if (g.state == SWDLGrain::Decay) {
            const float dec = g.increment;
            const std::int32_t n = std::min(block - i, g.decay);
            for (const std::int32_t end = i + n; i < end; ++i) {
                env -= dec;
                const float v = s[i] * env;
                left[i] += v;
                right[i] += v * ratio;
            }
            g.decay -= n;
            if (g.decay == 0) g.state = SWDLGrain::Finished;
        }
        g.envelope = env;
        if (g.state == SWDLGrain::Finished) return false;
    }
    // The head does not move this block: the grain moves on through the frozen line instead.
    if (headStands_) g.delay -= kBlockSeconds;
    return true;
}

void SWDLGranulator::FeedBack(MGSignal& x) {
    // The noise goes in first because Fill sets the signal, while the input and both outlets are
    // added to it.
    dither_.Fill(x);
    x.AddScaled(input_, static_cast<float>(modguard::HoldWithin(inputGain.GetValue(), 0.0, kMaxInputGain)));
    const float g = static_cast<float>(
        FeedbackGain(modguard::HoldWithin(feedback.GetValue(), 0.0, kMaxFeedback), amplitudeGen_.Mean(), pitchFeedback_));
    x.AddScaled(OutletSignal(0), g);
    x.AddScaled(OutletSignal(1), g);

    limiter_.Process(x, x);
    float* d = x.Data();
    const float lz = lowPassZ_;
    const float la = 1.0f - lz;
    const float hz = highPassZ_;
    float lp = lowPassY_;
    float hs = highPassS_;
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        lp = la * d[i] + lz * lp;
        // Works out as hp = hz * (previous hp + lp - previous lp), so a constant input dies away;
        // hs carries the previous difference.
        const float hp = hz * (lp + hs);
        hs = hp - lp;
        const float y = dcBlocker_.Tick(hp);
        // Tiny values become exact zeros, so a fading feedback tail ends instead of circulating.
        d[i] = (y > -1e-6f && y < 1e-6f) ? 0.0f : y;
    }
    lowPassY_ = lp;
    highPassS_ = hs;
}

void SWDLGranulator::WriteLine(const MGSignal& x) {
    if (freezeWanted_ != frozen_) {
        // A linear fade over the block: out when freezing, in when thawing.
        MGSignal& faded = read_;
        // read_ can serve as scratch here, since the grains have finished with it. The ramp hits
        // exactly 0 and 1 at the block's ends, so the frozen line stops, and later resumes, at
        // silence.
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            const float up = static_cast<float>(i) / static_cast<float>(MGBlockSize - 1);
            faded[i] = x[i] * (freezeWanted_ ? 1.0f - up : up);
        }
        delayLine_.Write(faded);
        // Updated only after the faded block is written, so the head counts as standing from the
        // next block on.
        frozen_ = freezeWanted_;
    } else if (!frozen_) {
        delayLine_.Write(x);
    }
}
