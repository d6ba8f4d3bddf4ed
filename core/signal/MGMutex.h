#pragma once
// The re-entrant lock that guards a signal graph. The audio thread takes it, so it
// inherits priority: a user-interface thread holding it is lifted to finish quickly.
#include "platform/sync/PiMutex.h"

class MGMutex {
public:
    MGMutex() : m_(plat::PiMutex::Kind::Recursive) {}
    MGMutex(const MGMutex&) = delete;
    MGMutex& operator=(const MGMutex&) = delete;

    void Lock() { m_.lock(); }
    void Unlock() { m_.unlock(); }
    bool TryLock() { return m_.try_lock(); }

    // So that std::lock_guard and std::scoped_lock can hold it.
    void lock() { m_.lock(); }
    void unlock() { m_.unlock(); }
    bool try_lock() { return m_.try_lock(); }

private:
    plat::PiMutex m_;
};
