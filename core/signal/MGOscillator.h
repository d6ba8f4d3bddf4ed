#pragma once
// Table-lookup oscillator; phase and increment are in table points.
#include "core/signal/MGFunctionTable.h"

struct MGOscillator {
    double phase = 0.0;
    double increment = 0.0;
    const MGFunctionTable* table = nullptr;  // not owned

    // The interpolated value at the phase, then the phase advances and wraps by the
    // table length (a phase equal to the length stays until the next step).
    float Tick();
    // f in cycles: 0.25 gives a quarter of the table, 1.0 and 2.0 both give the length.
    void SetPhase(double f);
};
