#pragma once
// Mutexes that the audio thread may take: priority-inheriting, so that a
// user-interface thread holding one is lifted to finish quickly, and
// optionally re-entrant (the behaviour of a critical section).
#include <pthread.h>

namespace plat {

class PiMutex {
public:
    enum class Kind { Plain, Recursive };
    explicit PiMutex(Kind kind = Kind::Recursive);
    ~PiMutex();
    PiMutex(const PiMutex&) = delete;
    PiMutex& operator=(const PiMutex&) = delete;

    void lock();
    bool try_lock();
    void unlock();

private:
    pthread_mutex_t m_;
};

}  // namespace plat
