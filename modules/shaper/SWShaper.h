#pragma once
// "Shaper": a mono wave shaper whose transfer curve is a weighted sum of 28 polynomials of
// rising order. A change of the weights rebuilds the curve into the spare pair of tables and
// crossfades to it over one block; the output gain is compensated so that a full-scale input
// peaks at about the output gain whatever the curve.
//
// Whoever writes the weights holds the signal-context lock, so that one edit is taken whole
// by one rebuild.
#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGFunctionTable.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyTable.h"
#include "core/signal/MGSmoothedGain.h"
#include "core/signal/MGTableLookup.h"

class SWShaper : public MGSignalProcessor {
public:
    static constexpr int kWeights = 28;
    static constexpr unsigned kCurvePoints = 2048;
    static constexpr unsigned kCompensationPoints = 1024;

    SWShaper();

    MGPropertyTable& GetPropertyTable() override;
    void Process() override;
    // As a new shaper: the first block fades from the empty curve into the curve of the weights.
    void ClearMemory() override;

    // The curve at x for the given weights, in single precision as the tables hold it:
    // sum over i of weight i x P(i + 1)(x), with P(0) = 0, P(1) = x and
    // P(n + 1) = 2x P(n) - P(n - 1).
    static float Curve(const double (&weights)[kWeights], float x);
    // The current weights, held within 0 .. 1 (not a number: 0).
    void GetWeights(double (&weights)[kWeights]) const;

    MGDoubleProperty inputGain{0.0};
    MGDoubleProperty outputGain{0.0};
    MGDoubleProperty weight[kWeights]{
        MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0},
        MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0},
        MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0},
        MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0},
        MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0},
        MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0},
        MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0}, MGDoubleProperty{0.0}};
    MGStaticPropertyTable table;

private:
    // The curves and the gains as a new shaper has them.
    void Restart();
    // Fills a shaping table and its compensation table from the current weights.
    void Build(MGFunctionTable& curve, MGFunctionTable& compensation) const;

    MGFunctionTable curveA_{kCurvePoints};
    MGFunctionTable curveB_{kCurvePoints};
    MGFunctionTable compensationC_{kCompensationPoints};
    MGFunctionTable compensationD_{kCompensationPoints};
    MGTableLookup lookupA_{-1.0, 1.0, curveA_};
    MGTableLookup lookupB_{-1.0, 1.0, curveB_};
    MGTableLookup lookupC_{0.0, 1.0, compensationC_};
    MGTableLookup lookupD_{0.0, 1.0, compensationD_};
    // A goes with C and B with D; the pair that is not current is the one rebuilt.
    const MGTableLookup* curve_ = &lookupA_;
    const MGTableLookup* compensation_ = &lookupC_;
    MGSmoothedGain inputSmoother_;
    MGSmoothedGain outputSmoother_;
};
