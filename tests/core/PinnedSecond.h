#pragma once
// Every noise generator is seeded from the calendar second it is made in. No test reads the
// clock for it: the whole run is pinned to one second (PinnedSecond.cpp), and a test that
// needs a particular seed pins its own second while it runs.
#include "core/signal/MGNoise.h"

namespace testkit {

class PinnedSecond {
public:
    explicit PinnedSecond(long second) : before_(MGNoise::SetTimeForTests(second)) {}
    ~PinnedSecond() { MGNoise::SetTimeForTests(before_); }
    PinnedSecond(const PinnedSecond&) = delete;
    PinnedSecond& operator=(const PinnedSecond&) = delete;

private:
    long before_;
};

}  // namespace testkit
