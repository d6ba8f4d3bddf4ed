#pragma once
// Helpers for driving the stream on the in-memory devices buffer by buffer.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <thread>

#include "platform/sync/Thread.h"
#include "tests/platform/WaitUntil.h"

namespace streamkit {

using testkit::WaitUntil;

// Runs f on another thread while `meanwhile` is called every millisecond;
// a hang ends the test program rather than the test run. Rethrows f's exception.
template <typename F, typename M>
void RunWhile(F f, M meanwhile, int ms = 10000) {
    std::atomic<bool> done{false};
    std::exception_ptr error;
    std::thread t([&] {
        try {
            f();
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
    });
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!done) {
        if (std::chrono::steady_clock::now() > end) {
            ADD_FAILURE() << "did not return within " << ms << " ms";
            std::fflush(nullptr);
            std::_Exit(3);
        }
        meanwhile();
        plat::SleepMs(1);
    }
    t.join();
    if (error) std::rethrow_exception(error);
}

template <typename F>
void RunWithin(F f, int ms = 10000) {
    RunWhile(f, [] {}, ms);
}

}  // namespace streamkit
