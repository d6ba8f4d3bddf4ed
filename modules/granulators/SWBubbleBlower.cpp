/*
 * Plays overlapping grains cut from a sound file at random intervals and mixes them into two
 * outlets. Process takes over a newly loaded sample, renders the grains already sounding, works
 * out the level for new ones and then lets PlayOnsets start them. StartGrain draws a grain's
 * values and fixes its gains and segment lengths; RenderGrain then carries it through attack,
 * sustain and decay, a block at a time. Everything a grain needs between blocks is kept in its
 * SWBubbleGrain, so later parameter changes do not alter grains already started.
 */
#include "modules/granulators/SWBubbleBlower.h"

#include <algorithm>
#include <cmath>

#include "core/signal/MGOpt.h"
#include "core/signal/MGPropertyUnits.h"
#include "modules/common/SWTickWalker.h"
#include "modules/granulators/SWGrainPanLaw.h"
#include "modules/granulators/SWGrainQuantiser.h"

namespace {

constexpr float kHalfTurn = 3.1415925f;
constexpr double kLongestInskip = 15000.0;  // milliseconds
// Brings 16-bit samples to the range -1 to just under 1.
constexpr float kSampleScale = 1.0f / 32768.0f;

// The phasor that draws a raised-cosine segment of the given samples; y = -1 rises, 1 falls.
void StartSegment(MGRotatingPhasor& p, std::uint32_t samples, float y) {
    // The segment covers half a turn: 100 samples give 1.8 degrees per step. The count must not be
    // zero, which StartGrain ensures for attack and decay.
    p.SetOmega(kHalfTurn / static_cast<float>(samples));
    p.x = 0.0f;
    p.y = y;
}

// The file under a grain, one output sample at a time; silence once it is used up.
template <bool Stereo>
struct GrainSource {
    // Interleaved left and right when Stereo is set, otherwise one value per frame.
    const std::int16_t* s;
    double usable;
    double position;
    double rate;

    void Next(float& left, float& right) {
        // Negating the comparison makes a position that is not a number give silence too.
        if (!(position < usable)) {
            left = right = 0.0f;
            return;
        }
        // Linear interpolation between two neighbouring frames: position 10.25 takes three
        // quarters of frame 10 and one quarter of frame 11.
        const std::int32_t u = MGTruncate(static_cast<float>(position));
        const float f = static_cast<float>(position - u);
        position += rate;
        if constexpr (Stereo) {
            // Two values per frame, so frame 10 starts at s[20] and the next left value is a[2].
            const std::int16_t* a = s + 2 * u;
            left = (static_cast<float>(a[0]) + static_cast<float>(a[2] - a[0]) * f) * kSampleScale;
            right = (static_cast<float>(a[1]) + static_cast<float>(a[3] - a[1]) * f) * kSampleScale;
        } else {
            const std::int16_t* a = s + u;
            left = right = (static_cast<float>(a[0]) + static_cast<float>(a[1] - a[0]) * f) * kSampleScale;
        }
    }
};

// Adds the grain to the outputs from sample j on. The stages follow one another without else, so a
// short grain can pass through all of them in one block, with j carrying on where the previous
// stage stopped.
template <bool Stereo>
void Envelope(SWBubbleGrain& g, std::uint32_t j, float* left, float* right) {
    // Without a sample the usable length is 0, so the grain is silent but still runs through its
    // stages and finishes.
    GrainSource<Stereo> src{g.samples, g.samples ? static_cast<double>(g.usableFrames) : 0.0, g.readPosition,
                            g.rate};
    const float lg = g.leftGain;
    const float rg = g.rightGain;
    float l, r;
    // A raised-cosine segment (the attack or the decay) for as much of it as the block holds;
    // true when it has ended.
    auto cosine = [&](std::uint32_t& samplesLeft) {
        const std::uint32_t n = std::min(MGBlockSize - j, samplesLeft);
        samplesLeft -= n;
        for (const std::uint32_t end = j + n; j < end; ++j) {
            src.Next(l, r);
            // The cosine lies between -1 and 1, so the envelope runs from 0 to 2; the 0.5 in the
            // grain's gains makes up for it.
            const float env = g.envelope.Tick() + 1.0f;
            left[j] += l * env * lg;
            right[j] += r * env * rg;
        }
        return samplesLeft == 0;
    };
    if (g.state == SWBubbleGrain::Attack && cosine(g.attack)) g.state = SWBubbleGrain::Sustain;
    if (g.state == SWBubbleGrain::Sustain) {
        const std::uint32_t n = std::min(MGBlockSize - j, g.sustain);
        g.sustain -= n;
        for (const std::uint32_t end = j + n; j < end; ++j) {
            src.Next(l, r);
            // The constant 2 equals the envelope's peak, so there is no step in level on entering
            // or leaving the sustain.
            left[j] += l * 2.0f * lg;
            right[j] += r * 2.0f * rg;
        }
        if (g.sustain == 0) {
            // Also reached at once when the sustain is empty. The decay starts at the cosine's
            // top, where the attack ended.
            StartSegment(g.envelope, g.decay, 1.0f);
            g.state = SWBubbleGrain::Decay;
        }
    }
    if (g.state == SWBubbleGrain::Decay && cosine(g.decay)) g.state = SWBubbleGrain::Finished;
    // The source is a local copy, so its position has to be stored for the next block.
    g.readPosition = src.position;
}

}  // namespace

SWBubbleBlower::SWBubbleBlower() : SWGranulator(0, 2) {}

MGPropertyTable& SWBubbleBlower::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& abstract = MGAbstractUnits::Instance();
        c.AddProperty(table_, file, "File", abstract, 0, 0, true);
        c.AddProperty(table_, amplitude, "Amplitude", MGVolumeUnits::Instance(), 0.0, 1.0, true);
        c.AddProperty(table_, panning, "Panning", MGPanningUnits::Instance(), 0.0, 1.0, true);
        c.AddProperty(table_, inskip, "Inskip", MGTimeMillisecondsUnits::Instance(), 0.0, kLongestInskip, true);
        c.AddProperty(table_, pitchScaler, "PitchScaler", MGTranspositionUnits::Instance(), 0.25, 4.0, true);
        c.AddProperty(table_, density, "Density", abstract, 0.1, 2000.0, true);
        AddClosingProperties(c, table_);
    });
    table_.SetClassInfo(info);
    return table_;
}

void SWBubbleBlower::TakeSample() {
    const SWPcmSample* s = sample_.CurrentAs<SWPcmSample>();
    samples_ = s ? s->samples.data() : nullptr;
    // Interpolation reads one frame past the current one, so the end is held back by two frames. A
    // file of two frames or fewer plays as silence.
    usableFrames_ = s ? static_cast<std::int32_t>(s->frames) - 2 : 0;
    stereo_ = s && s->IsStereo();
    rateRatio_ = s ? s->rateRatio : 1.0;
    // Grains hold plain pointers to the sample data, so the state is reset whenever that data is
    // replaced.
    Reset();
}

void SWBubbleBlower::ClearMemory() {
    SWGranulator::ClearMemory();
    // The onset generator belongs to this class, so it is restarted here in addition to what the
    // base class clears.
    onsetGen_.Restart();
}

void SWBubbleBlower::Process() {
    // Done before any grain is rendered, so that one block never mixes two files.
    if (sample_.Update()) TakeSample();
    FollowRanges(inskip, kLongestInskip);

    float* left = OutletSignal(0).Data();
    float* right = OutletSignal(1).Data();
    RenderGrains([&](SWBubbleGrain& g) { return RenderGrain(g, left, right); });

    // Level: one over the root of the mean number of overlapping grains, and the shape's loss.
    const double perSecond = SWGrainValue::Density(density.GetValue());
    // Counted in samples, so dividing by the sample rate gives the mean number of grains at a
    // time. At 100 grains a second of 50 ms that is 5, and the level factor becomes 1 / sqrt(5),
    // about 0.45. Below one grain the factor stays 1.
    const double overlap = perSecond * (durationGen_.Mean() * 0.001 * MGSampleRate);
    const double h = overlap < MGSampleRate ? 1.0 : 1.0 / std::sqrt(overlap / MGSampleRate);
    const double e = (2.0 - shapeGen_.Mean()) * h;

    SWGrainQuantiser quantiser;
    quantiser.Setup(SWTickWalker(GetContext()), quantizeAmount.GetValue(), quantizeClocks.GetValue());

    // A far onset pending from a lower density comes no later than two mean intervals.
    const double latest = 2.0 / perSecond * MGSampleRate;
    // Takes effect when the density rises: after a change from 0.1 to 100 a second, a wait of many
    // seconds is cut to 0.02 seconds.
    if (nextOnset_ > latest) nextOnset_ = static_cast<std::int32_t>(latest);
    PlayOnsets(
        [&](SWBubbleGrain& g, std::int32_t w) {
            // The quantiser may move the onset, so the grain starts at its result and not at w.
            // The grain's first block is rendered right away.
            StartGrain(g, static_cast<std::uint32_t>(quantiser.Start(w)), e);
            return RenderGrain(g, left, right);
        },
        [&](std::int32_t w) {
            // Exponential intervals: the mean is the sample rate over the density.
            const double u = onsetGen_.Draw();
            // At 10 grains a second, a draw of 0.5 gives 0.693 / 10, or about 69 ms to the next
            // onset.
            return static_cast<std::int32_t>(w + (-std::log(u)) / perSecond * MGSampleRate);
        });
}

void SWBubbleBlower::StartGrain(SWBubbleGrain& g, std::uint32_t start, double level) {
    // Each value as a float.
    const Draw v = DrawGrain();
    const float p = static_cast<float>(v.pan);
    const float k = static_cast<float>(v.skew);
    const float a = static_cast<float>(v.shape);
    const float amp = static_cast<float>(v.amplitude);
    const float d = static_cast<float>(v.duration);
    const float r = static_cast<float>(v.pitch);
    const float in = static_cast<float>(v.position);
    const float l = static_cast<float>(amp * level);

    g.samples = samples_;
    g.usableFrames = usableFrames_;
    g.stereo = stereo_;
    g.rate = r * rateRatio_;
    // Milliseconds become output samples and then file frames. With a rateRatio of 0.5, an inskip
    // of 1000 ms starts at half the sample rate, in frames.
    g.readPosition = in * 0.001 * MGSampleRate * rateRatio_;
    g.startOffset = start;

    const SWGrainSegments s = SWGrainSegments::Make(d * 0.001 * MGSampleRate, a, k);
    g.sustain = static_cast<std::uint32_t>(s.sustain);
    // At least one sample, because StartSegment divides by this length; the sustain may be zero.
    g.attack = static_cast<std::uint32_t>(std::max(s.attack, 1));
    g.decay = static_cast<std::uint32_t>(std::max(s.decay, 1));

    const MGTableLookup& law = SWGrainPanLaw();
    // Both sides read the same curve from opposite ends, so a pan of 0.5 gives equal gains.
    g.leftGain = law.Lookup(p) * l * 0.5f;
    g.rightGain = law.Lookup(1.0f - p) * l * 0.5f;

    StartSegment(g.envelope, g.attack, -1.0f);
    g.state = SWBubbleGrain::Attack;
}

bool SWBubbleBlower::RenderGrain(SWBubbleGrain& g, float* left, float* right) {
    // A start beyond this block is counted down, not rendered. An offset equal to the block size
    // falls through, draws nothing and becomes 0, which starts the grain on the next block's first
    // sample.
    if (g.startOffset > MGBlockSize) {
        g.startOffset -= MGBlockSize;
        return g.state != SWBubbleGrain::Finished;
    }
    if (g.stereo)
        Envelope<true>(g, g.startOffset, left, right);
    else
        Envelope<false>(g, g.startOffset, left, right);
    // From the second sounding block on, the grain fills the block from its first sample.
    g.startOffset = 0;
    return g.state != SWBubbleGrain::Finished;
}
