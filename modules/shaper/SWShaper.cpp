#include "modules/shaper/SWShaper.h"

#include <cmath>
#include <cstdio>

#include "core/signal/MGPropertyUnits.h"
#include "modules/common/ValueGuards.h"

namespace {

// Gains are held within their range, 0 .. 1.
float HeldGain(double g) { return static_cast<float>(modguard::HoldWithin(g, 0.0, 1.0)); }

}  // namespace

SWShaper::SWShaper() : MGSignalProcessor(nullptr, 1, 1) {
    // A new shaper has the identity curve.
    weight[0].SetValue(1.0);
    for (int i = 1; i < kWeights; ++i) weight[i].SetValue(0.0);
    Restart();
}

void SWShaper::Restart() {
    // Pair A and C is the current one and holds nothing yet.
    curveA_.Clear();
    compensationC_.Clear();
    curve_ = &lookupA_;
    compensation_ = &lookupC_;
    // Smoothing at the block rate: about 41 samples to settle.
    const double twoPiFc = 1.0 / (MGBlockSize / MGSampleRate) * 2.0 * 3.1415926;
    inputSmoother_.Setup(twoPiFc);
    outputSmoother_.Setup(twoPiFc);
}

void SWShaper::ClearMemory() {
    Restart();
    MarkValuesChanged();
}

MGPropertyTable& SWShaper::GetPropertyTable() {
    static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
        c.AddProperty(table, inputGain, "InputGain", MGGainUnits::Instance(), 0.0, 1.0, true);
        c.AddProperty(table, outputGain, "OutputGain", MGGainUnits::Instance(), 0.0, 1.0, true);
        char name[32];
        for (int i = 0; i < kWeights; ++i) {
            std::snprintf(name, sizeof name, "Weight_%d", i);
            c.AddProperty(table, weight[i], name, MGAbstractUnits::Instance(), 0.0, 1.0, true);
        }
    });
    table.SetClassInfo(info);
    return table;
}

void SWShaper::GetWeights(double (&weights)[kWeights]) const {
    for (int i = 0; i < kWeights; ++i) {
        // Beyond 0 .. 1 a curve of 28 orders overflows a float.
        weights[i] = modguard::HoldWithin(weight[i].GetValue(), 0.0, 1.0);
    }
}

float SWShaper::Curve(const double (&weights)[kWeights], float x) {
    float previous = 0.0f;  // P(0)
    float p = x;            // P(1)
    float point = static_cast<float>(x * weights[0]);
    for (int i = 1; i < kWeights; ++i) {
        const float next = 2.0f * x * p - previous;
        previous = p;
        p = next;
        point += static_cast<float>(p * weights[i]);
    }
    return point;
}

void SWShaper::Build(MGFunctionTable& curve, MGFunctionTable& compensation) const {
    double w[kWeights];
    GetWeights(w);
    const uint32_t half = kCurvePoints / 2;
    float peak = 0.0f;
    for (uint32_t m = 0; m < kCompensationPoints; ++m) {
        const float x = static_cast<float>(m) / 1024.0f;
        curve[half + m] = Curve(w, x);
        peak = std::fmax(peak, std::fabs(curve[half + m]));
        // The negative half sits one point to the left of where the lookup expects it.
        curve[half - 1 - m] = Curve(w, -x);
        peak = std::fmax(peak, std::fabs(curve[half - 1 - m]));
        compensation[m] = peak == 0.0f ? 0.0f : 1.0f / peak;
    }
    curve.SetGuardFromEnd();
    compensation.SetGuardFromEnd();
}

void SWShaper::Process() {
    // The first changed weight wants a rebuild; the others are taken with it.
    bool rebuild = false;
    for (int i = 0; i < kWeights; ++i) {
        if (rebuild)
            weight[i].ClearChanged();
        else
            rebuild = weight[i].TakeChanged();
    }

    const float driveGain = HeldGain(inputGain.GetValue());
    const float level = HeldGain(outputGain.GetValue());
    const float* in = InletSignal(0).Data();
    float* out = OutletSignal(0).Data();
    MGSmoothedGain& drive = inputSmoother_;
    MGSmoothedGain& output = outputSmoother_;
    drive.SetTarget(driveGain);

    if (!rebuild) {
        output.SetTarget(compensation_->Lookup(driveGain) * level);
        const MGTableLookup& curve = *curve_;
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            const float v = curve.Lookup(drive.Step() * in[i]);
            out[i] = v * output.Step();
        }
        return;
    }

    const bool toB = curve_ == &lookupA_;
    const MGTableLookup& oldCurve = *curve_;
    const MGTableLookup& newCurve = toB ? lookupB_ : lookupA_;
    const MGTableLookup& newCompensation = toB ? lookupD_ : lookupC_;
    Build(toB ? curveB_ : curveA_, toB ? compensationD_ : compensationC_);
    output.SetTarget(newCompensation.Lookup(driveGain) * level);
    // One block from all of the old curve to nearly all of the new one.
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        const float f = static_cast<float>(i) / MGBlockSize;
        const float x = drive.Step() * in[i];
        const float was = oldCurve.Lookup(x);
        const float now = newCurve.Lookup(x);
        out[i] = (f * now + (1.0f - f) * was) * output.Step();
    }
    curve_ = &newCurve;
    compensation_ = &newCompensation;
}
