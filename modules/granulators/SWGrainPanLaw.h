#pragma once
// The pan law of both granulators: one equal-power curve of 1024 points (plus its guard point)
// over pan positions 0 .. 1, looked up at position x 1024; below 0 the first point, at or beyond
// 1 the guard point. It is built by the first call, which the processors' constructors make,
// so the audio thread only reads it.
#include "core/signal/MGTableLookup.h"

const MGTableLookup& SWGrainPanLaw();
