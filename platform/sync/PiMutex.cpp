/*
 * Wraps a pthread mutex that asks for priority inheritance and falls back to an ordinary one.
 */
#include "platform/sync/PiMutex.h"

#include <cerrno>
#include <system_error>

namespace plat {

PiMutex::PiMutex(Kind kind) {
    pthread_mutexattr_t a;
    pthread_mutexattr_init(&a);
    pthread_mutexattr_settype(&a, kind == Kind::Recursive ? PTHREAD_MUTEX_RECURSIVE : PTHREAD_MUTEX_NORMAL);
    // Where priority inheritance is not offered the mutex still works, only without the lift.
    if (pthread_mutexattr_setprotocol(&a, PTHREAD_PRIO_INHERIT) != 0)
        pthread_mutexattr_setprotocol(&a, PTHREAD_PRIO_NONE);
    int rc = pthread_mutex_init(&m_, &a);
    // Initialisation can refuse a protocol that the attribute accepted, hence a second try without
    // it.
    if (rc != 0) {
        pthread_mutexattr_setprotocol(&a, PTHREAD_PRIO_NONE);
        rc = pthread_mutex_init(&m_, &a);
    }
    pthread_mutexattr_destroy(&a);
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "mutex");
}

PiMutex::~PiMutex() { pthread_mutex_destroy(&m_); }

// A Plain mutex locked again by its holder blocks for ever; a Recursive one needs one unlock for
// each lock.
void PiMutex::lock() {
    int rc = pthread_mutex_lock(&m_);
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "mutex lock");
}

// Any error, not just a busy mutex, gives false.
bool PiMutex::try_lock() { return pthread_mutex_trylock(&m_) == 0; }

void PiMutex::unlock() { pthread_mutex_unlock(&m_); }

}  // namespace plat
