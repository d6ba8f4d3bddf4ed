/*
 * Turns a mono block into left, right and ambience blocks for a source that travels round a spline
 * path. Process takes over changed properties, writes the input to the delay line, moves the
 * source one step and derives a pan position, a depth and a smoothed distance from its place. Both
 * taps then read the block just written, one undelayed for the ambience and one delayed by
 * distance for the two speakers. Position, distance, gains and tap ramps carry over between blocks
 * until Restart resets them.
 */
#include "modules/spatialiser/SWSSpat.h"

#include <cmath>
#include <string>

#include "core/patch/SWContraption.h"
#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"
#include "platform/seams/messages.h"
#include "platform/seams/posting.h"

namespace {

// Blocks a second: distance_ is stepped once a block, so a cutoff worked out from the sample rate
// would glide too slowly.
constexpr double kBlockRate = MGSampleRate / MGBlockSize;

float Finite(float v) { return std::isfinite(v) ? v : 0.0f; }

// The properties' ranges, and for the path's place, turn and size the editor's bounds: every
// value is held within them.
struct Bounds {
    double low, high;
};
constexpr Bounds kOrigin{-1.0, 1.0}, kRotation{-6.2831852, 6.2831852}, kPathScale{0.1, 5.0};
constexpr Bounds kTrajectoryRate{-3.0, 3.0}, kSpaceScale{1.0, 20.0}, kDopplerAmount{0.0, 2.0};
constexpr Bounds kAmplitudeAmount{0.0, 1.0}, kSpeakerSeparation{1.0, 10.0}, kReverbAmount{0.5, 2.0};

double Held(const MGDoubleProperty& p, Bounds b) { return modguard::HoldWithin(p.GetValue(), b.low, b.high); }

}  // namespace

SWSSpat::SWSSpat() : MGSignalProcessor(nullptr, 1, 3) {
    panTable_.MakeEqualPowerCurve();
    Restart();
}

void SWSSpat::Restart() {
    position_ = 0.0f;
    delayLine_.Clear();
    for (SpatialDelayTap* t : {&dopplerTap_, &ambienceTap_}) {
        // A negative count makes the tap jump to its next delay instead of gliding there.
        t->count = -1;
        t->value = 0.0;
        t->increment = 0.0;
    }
    leftGain_ = MGVInterp{};
    rightGain_ = MGVInterp{};
    distance_.Setup(MGSmoothedGain::k5Hz, kBlockRate);
    distance_.value = 1.0f;
    distance_.target = 1.0f;
    across_ = 0.0f;
    depth_ = 0.0f;
}

void SWSSpat::ClearMemory() {
    Restart();
    // Restart has put the distance smoother back to its 5 Hz setting; with the values marked as
    // changed, the next Process runs UpdateTrajectory and derives the cutoff from the rate again.
    MarkValuesChanged();
}

MGPropertyTable& SWSSpat::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        const MGPropertyUnits& u = MGAbstractUnits::Instance();
        c.AddProperty(table, pathSegments, "PathSegments", u, 0.0, 0.0, true);
        // The four placement values are registered with 0.0 as both bounds; Process applies their
        // limits through Held.
        c.AddProperty(table, pathOriginX, "PathOriginX", u, 0.0, 0.0, true);
        c.AddProperty(table, pathOriginY, "PathOriginY", u, 0.0, 0.0, true);
        c.AddProperty(table, pathRotation, "PathRotation", u, 0.0, 0.0, true);
        c.AddProperty(table, pathScale, "PathScale", u, 0.0, 0.0, true);
        auto add = [&](MGDoubleProperty& p, const char* name, Bounds b) {
            c.AddProperty(table, p, name, u, b.low, b.high, true);
        };
        add(trajectoryRate, "TrajectoryRate", kTrajectoryRate);
        add(spaceScale, "SpaceScale", kSpaceScale);
        add(dopplerAmount, "DopplerAmount", kDopplerAmount);
        add(amplitudeAmount, "AmplitudeAmount", kAmplitudeAmount);
        add(speakerSeparation, "SpeakerSeparation", kSpeakerSeparation);
        add(reverbAmount, "ReverbAmount", kReverbAmount);
    });
    table.SetClassInfo(info);
    return table;
}

std::string SWSSpat::RefusedPathMessage(std::string_view text) {
    return "The path \"" + std::string(text) +
           "\" is not a list of at least three points (x,y, x,y, ...). The previous path is kept.";
}

std::istream& SWSSpat::ReadProperties(std::istream& is) {
    const std::string before = pathSegments.GetValue();
    MGSignalProcessor::ReadProperties(is);
    const std::string read = pathSegments.GetValue();
    if (!MGTrigSplinePath::IsPointText(read)) {
        pathSegments.SetValue(before);
        // Documents are read under the graph locks: the box waits until they are free.
        plat::Posting().RunOnUiThread([text = RefusedPathMessage(read)] {
            plat::Messages().Show("Sablewire", text, plat::MsgButtons::Ok, plat::MsgIcon::Warning);
        });
    }
    return is;
}

void SWSSpat::UpdateTrajectory() {
    const double rate = Held(trajectoryRate, kTrajectoryRate);
    const double period = path_.GetPeriod();
    step_ = static_cast<float>(rate / (period * MGSampleRate / MGBlockSize));
    // Below one lap a block, a single subtraction in Process brings the position back: 1.0 + 0.99
    // becomes 0.99.
    if (step_ > 0.99f) step_ = 0.99f;
    // The distance follows with a cutoff of five times the lap rate; standing still, not at all.
    distance_.SetFrequency(2.0 * 3.1415926 * (5.0 * rate * period));
}

void SWSSpat::Process() {
    if (trajectoryRate.TakeChanged()) UpdateTrajectory();
    // Each change is parsed once; if SetPoints returns false, start_, length_ and the step keep
    // their values.
    if (pathSegments.TakeChanged() && path_.SetPoints(pathSegments.GetValue())) {
        start_ = 0.0f;
        length_ = static_cast<float>(path_.GetPeriod());
        UpdateTrajectory();
    }
    path_.SetCenter(static_cast<float>(Held(pathOriginX, kOrigin)), static_cast<float>(Held(pathOriginY, kOrigin)));
    path_.SetRotation(Held(pathRotation, kRotation));
    path_.SetScale(Held(pathScale, kPathScale));

    const MGSignal& in = InletSignal(0);
    delayLine_.Write(in);

    const float p = position_ * length_ + start_;
    // The step counts from the next block on. Running backwards, -0.25 wraps to 0.75.
    position_ += step_;
    if (position_ > 1.0f)
        position_ -= 1.0f;
    else if (position_ < 0.0f)  // running backwards: kept within one lap, so it never loses precision
        position_ -= std::floor(position_);
    const MGTrigSplinePath::Point at = path_.Evaluate(p);

    // The listener's line is y = -1; the speakers stand on it, separation apart.
    const float h = static_cast<float>(Held(speakerSeparation, kSpeakerSeparation)) * 0.5f;
    const float depth = at.y + 1.0f;
    // This is where a line from the source to a point h behind the middle of the speakers crosses
    // the speakers' line. With a separation of 1 and the source at (0.5, -0.2), h is 0.5, depth
    // 0.8, across 0.5 / 1.3 * 0.5 = 0.19 and r about 0.86.
    const float across = h / (h + depth) * at.x;
    const float lateral = at.x - across;
    const float r = std::sqrt(lateral * lateral + depth * depth);
    const float target = r * static_cast<float>(Held(spaceScale, kSpaceScale));
    // If h + depth is 0, the division gives no finite number; the last place and target then stay,
    // and the distance keeps gliding.
    if (std::isfinite(across) && std::isfinite(depth) && std::isfinite(target) && target <= kMaxDistance &&
        target >= -kMaxDistance) {
        across_ = across;
        depth_ = depth;
        distance_.SetTarget(target);
    }
    const float distance = distance_.Step();

    MGSignal& left = OutletSignal(0);
    MGSignal& right = OutletSignal(1);
    MGSignal& ambience = OutletSignal(2);

    ambienceTap_.Read(ambience, 0.0, 0.0);
    // The ambience is at full level at a depth of 2.5; at depth 1 and amount 1, q is 1.5 and the
    // level 1 / 3.25 = 0.31.
    const float q = (2.5f - depth_) * static_cast<float>(Held(reverbAmount, kReverbAmount));
    ambience.Scale(Finite(1.0f / (q * q + 1.0f)));

    // At distance 1 and amount 1 the gain is 1 / (4 + 1) = 0.2; amount 0 gives 1 at any finite
    // distance.
    const float m = distance * static_cast<float>(Held(amplitudeAmount, kAmplitudeAmount)) * 2.0f;
    const float amp = Finite(1.0f / (m * m + 1.0f));
    const float o = (across_ + 1.0f) * 0.5f;
    leftGain_.SetTarget(panLookup_.Lookup(o) * amp);
    rightGain_.SetTarget(panLookup_.Lookup(1.0f - o) * amp);

    dopplerTap_.Read(left, distance, Held(dopplerAmount, kDopplerAmount) * 40.0);
    float* l = left.Data();
    float* rt = right.Data();
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        rightGain_.Step();
        // The right sample comes first, because the left one then overwrites the delayed sample
        // that both are made from.
        rt[i] = static_cast<float>(rightGain_.value * l[i]);
        leftGain_.Step();
        l[i] = static_cast<float>(leftGain_.value * l[i]);
    }
}
