// The second a test run's noise seeds come from: SW_TEST_SECOND when it is set, else a fixed
// one. Under --gtest_repeat every repetition takes the next second, so that one process can
// walk through many of them; tools/suite_seconds.sh runs the whole suite through a list.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "core/signal/MGNoise.h"

namespace {

constexpr long kRunSecond = 1000000000;

long FirstSecond() {
    const char* text = std::getenv("SW_TEST_SECOND");
    if (!text || !*text) return kRunSecond;
    char* end = nullptr;
    const long second = std::strtol(text, &end, 10);
    if (*end || second < 0) {
        std::fprintf(stderr, "SW_TEST_SECOND must be a whole number of seconds, not \"%s\"\n", text);
        std::exit(2);
    }
    return second;
}

// Pinned from the start, so that a generator made before the first test is pinned too; each
// repetition of the tests moves on by a second.
class PinnedRun : public ::testing::EmptyTestEventListener {
public:
    PinnedRun() : first_(FirstSecond()) { MGNoise::SetTimeForTests(first_); }
    void OnTestIterationStart(const ::testing::UnitTest&, int iteration) override {
        MGNoise::SetTimeForTests(first_ + iteration);
    }

private:
    long first_;
};

[[maybe_unused]] const bool pinned = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new PinnedRun);
    return true;
}();

}  // namespace
