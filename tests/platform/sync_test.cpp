/*
 * Covers the timing and threading primitives: counting semaphores, threads that start held, real
 * and manual clocks, the denormal guard, and the marks for the audio and user interface threads.
 * Several checks depend on the state the previous line left behind, so the order of calls within a
 * test matters. Helper threads are joined before their results are read.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cfloat>
#include <thread>

#include "platform/sync/AudioThread.h"
#include "platform/sync/Clock.h"
#include "platform/sync/DenormalGuard.h"
#include "platform/sync/Semaphore.h"
#include "platform/sync/Thread.h"
#include "platform/sync/UiThread.h"

using namespace plat;

TEST(Semaphore, ReleaseFailsPastTheMaximumWithoutChangingTheCount) {
    Semaphore s(0, 4);
    EXPECT_TRUE(s.Release(3));
    // 3 + 2 would pass the maximum of 4, so the whole release is refused instead of being cut to
    // fit. Releasing 1 then reaches 4, a wait takes one, and Drain returns the remaining 3.
    EXPECT_FALSE(s.Release(2));
    EXPECT_EQ(s.Count(), 3);
    EXPECT_FALSE(s.Release(0));
    EXPECT_TRUE(s.Release(1));
    EXPECT_EQ(s.Wait(0), WaitResult::Signalled);
    EXPECT_EQ(s.Drain(), 3);
    EXPECT_EQ(s.Wait(0), WaitResult::TimedOut);
    EXPECT_EQ(s.Wait(5), WaitResult::TimedOut);
}

TEST(Semaphore, WaitAllTakesFromEveryOneOrFromNone) {
    Semaphore a, b, c;
    Semaphore* set[] = {&a, &b, &c};
    a.Release(2);
    b.Release(1);
    // A timeout of 0 tests without blocking. c is still empty, so a and b must keep their 2 and 1.
    EXPECT_EQ(Semaphore::WaitAll(set, 3, 0), WaitResult::TimedOut);
    EXPECT_EQ(a.Count(), 2) << "nothing taken while one is missing";
    EXPECT_EQ(b.Count(), 1);

    // The release comes while the main thread is most likely waiting, so the wait has to wake on
    // the last missing semaphore. It then takes one from each: a goes from 2 to 1, b and c from 1
    // to 0.
    std::thread late([&] {
        SleepMs(20);
        c.Release(1);
    });
    EXPECT_EQ(Semaphore::WaitAll(set, 3, 5000), WaitResult::Signalled);
    late.join();
    EXPECT_EQ(a.Count(), 1);
    EXPECT_EQ(b.Count(), 0);
    EXPECT_EQ(c.Count(), 0);
}

TEST(Semaphore, WaitAllRefusesBadSets) {
    Semaphore a, b;
    a.Release(5);
    b.Release(5);
    Semaphore* twice[] = {&a, &a};
    Semaphore* withNull[] = {&a, nullptr};
    Semaphore* nine[9] = {&a, &b, &a, &b, &a, &b, &a, &b, &a};
    EXPECT_EQ(Semaphore::WaitAll(twice, 0, 0), WaitResult::Failed) << "an empty set fails";
    EXPECT_EQ(Semaphore::WaitAll(twice, 2, 0), WaitResult::Failed);
    EXPECT_EQ(Semaphore::WaitAll(withNull, 2, 0), WaitResult::Failed);
    EXPECT_EQ(Semaphore::WaitAll(nine, 9, 0), WaitResult::Failed);
    // A refused set takes nothing, not even from the valid semaphore in it.
    EXPECT_EQ(a.Count(), 5);
}

TEST(Thread, HeldUntilResumedAndNeverRunWhenCancelled) {
    std::atomic<int> ran{0};
    {
        Thread t;
        t.Start([&] { ran = 1; }, ThreadPriority::Normal);
        // Gives a thread that wrongly ran at once time to show itself before the check.
        SleepMs(10);
        EXPECT_EQ(ran.load(), 0);
        t.Resume();
        t.Join();
        EXPECT_EQ(ran.load(), 1);
        // The same object starts again.
        t.Start([&] { ran = 2; }, ThreadPriority::Normal);
        // Cancel in place of Resume: the thread ends, Join returns, and ran keeps the 1 from the
        // first run.
        t.Cancel();
        t.Join();
        EXPECT_EQ(ran.load(), 1);
    }
    {
        Thread t;
        t.Start([&] { ran = 3; }, ThreadPriority::TimeCritical);
        // Whatever the system allowed, the thread says what it got.
        ThreadPriority p = t.Priority();
        EXPECT_TRUE(p == ThreadPriority::TimeCritical || p == ThreadPriority::Normal);
    }  // destroyed while held: ends without running
    EXPECT_EQ(ran.load(), 1);
}

TEST(Clock, MonotonicMillisecondsAndAManualClockInItsPlace) {
    std::uint32_t a = NowMs();
    SleepMs(15);
    std::uint32_t b = NowMs();
    // Allows one millisecond less than the sleep. The subtraction is unsigned, so it stays right
    // even if the counter wraps between the two readings.
    EXPECT_GE(b - a, 14u);
    EXPECT_GT(PerfFrequency(), 0);
    std::int64_t p = PerfCounter();
    EXPECT_GE(PerfCounter(), p);

    ManualClock m(5000);
    {
        ScopedClock use(m);
        EXPECT_EQ(NowMs(), 5000u);
        m.Advance(12);
        EXPECT_EQ(NowMs(), 5012u);
    }
    EXPECT_LT(NowMs() - b, 60000u) << "back to the real clock";
}

TEST(DenormalGuard, FlushesTinyValuesOnlyWhileItLives) {
    // volatile makes each product a run-time calculation; otherwise the compiler could fold it to
    // a constant and the guard would have no effect on it. FLT_MIN is the smallest normal float,
    // so half of it is denormal.
    volatile float tiny = FLT_MIN;
    volatile float half = 0.5f;
    float before = tiny * half;
    EXPECT_NE(before, 0.0f);
    {
        DenormalGuard g;
        float during = tiny * half;
        EXPECT_EQ(during, 0.0f);
    }
    float after = tiny * half;
    EXPECT_NE(after, 0.0f);
}

TEST(AudioThread, OnlyTheMarkedThreadIsTheAudioThread) {
    EXPECT_FALSE(plat::IsAudioThread());
    bool inside = false, nested = false, other = true;
    {
        plat::AudioThreadScope scope;
        inside = plat::IsAudioThread();
        {
            // The inner scope ends while the outer one lives. It must leave the thread marked,
            // which nested records.
            plat::AudioThreadScope again;
        }
        nested = plat::IsAudioThread();
        // other starts as true, so reading false later proves that the thread ran and got its own
        // answer.
        std::thread([&] { other = plat::IsAudioThread(); }).join();
    }
    EXPECT_TRUE(inside);
    EXPECT_TRUE(nested);
    EXPECT_FALSE(other);
    EXPECT_FALSE(plat::IsAudioThread());
}

TEST(UiThread, OnlyTheMarkedThreadIsTheUserInterfaceThread) {
    // Needs a process in which no thread has been marked yet.
    EXPECT_FALSE(plat::IsUserInterfaceThread()) << "none is marked";
    plat::MarkUserInterfaceThread();
    bool other = true;
    std::thread([&] { other = plat::IsUserInterfaceThread(); }).join();
    EXPECT_TRUE(plat::IsUserInterfaceThread());
    EXPECT_FALSE(other);
    bool marked = false;
    std::thread([&] {
        plat::MarkUserInterfaceThread();
        marked = plat::IsUserInterfaceThread();
    }).join();
    EXPECT_TRUE(marked);
    // There is one mark, and the last thread to ask for it holds it: the helper took it from this
    // thread. The call below takes it back, so it does not stay with a thread that has ended.
    EXPECT_FALSE(plat::IsUserInterfaceThread()) << "marked elsewhere";
    plat::MarkUserInterfaceThread();
}
