/*
 * Hands every caller the same lock, built on first use.
 */
#include "core/document/GraphLocks.h"

MGMutex& SWGlobalGraphLock() {
    static MGMutex lock;
    return lock;
}
