/*
 * Checks that a default PiMutex lets its owner lock it again while refusing another thread, and
 * that a Plain one loses no increments.
 */
#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "platform/sync/PiMutex.h"

TEST(PiMutex, RecursiveLocksNestAndExcludeOtherThreads) {
    plat::PiMutex m;
    std::lock_guard<plat::PiMutex> a(m);
    {
        std::lock_guard<plat::PiMutex> b(m);  // the same thread may take it again
    }
    bool other = true;
    // Tried from a second thread, as the owner could nest; other starts true, so only a refusal
    // passes.
    std::thread t([&] { other = m.try_lock(); });
    t.join();
    EXPECT_FALSE(other);
}

TEST(PiMutex, CountsAcrossThreads) {
    plat::PiMutex m(plat::PiMutex::Kind::Plain);
    long n = 0;
    auto work = [&] {
        for (int i = 0; i < 20000; ++i) {
            std::lock_guard<plat::PiMutex> g(m);
            ++n;
        }
    };
    std::thread a(work), b(work);
    a.join();
    b.join();
    EXPECT_EQ(n, 40000);
}
