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

    // For threads the test does not run on (an audio thread): start or stop
    // counting on the calling thread, and read the total over every thread.
    static void CountThisThread(bool on);
    static long Total();

private:
    long start_;
};
