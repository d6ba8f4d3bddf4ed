#pragma once
// How long the delay memories are made.
#include <cstdint>

// The samples in a time, rounded down to whole blocks: the size of a delay memory. A time
// not above 0, or not a number, gives 0; a huge one is held at about 10^9 samples.
int32_t MGWholeBlockSamples(double seconds);
