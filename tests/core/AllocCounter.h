#pragma once
// Counts heap allocations made by the current thread while an AllocCounter is alive.
// The counting operator new lives in AllocCounter.cpp and replaces the global one for the
// whole core test program.
//
//   AllocCounter count;
//   context.ProcessBlock();
//   EXPECT_EQ(count.Allocations(), 0);
class AllocCounter {
public:
    AllocCounter();
    ~AllocCounter();
    AllocCounter(const AllocCounter&) = delete;
    AllocCounter& operator=(const AllocCounter&) = delete;

    long Allocations() const;

private:
    long start_;
};
