#include <gtest/gtest.h>

#include <vector>

#include "tests/core/AllocCounter.h"

namespace {
std::vector<int>* volatile sink;  // keeps the compiler from eliding the allocations below
}

TEST(AllocCounter, CountsThisThreadsAllocationsWhileAlive) {
    {
        AllocCounter count;
        sink = new std::vector<int>(100);  // the vector and its elements
        delete sink;
        EXPECT_EQ(count.Allocations(), 2);
    }
    AllocCounter later;
    EXPECT_EQ(later.Allocations(), 0);
}
