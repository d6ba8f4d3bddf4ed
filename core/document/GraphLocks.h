#pragma once
// The process-wide graph lock, taken right after a signal context's own lock by every
// change of the graph and by the engine for a whole device buffer. It exists before the
// first document (a function-local static) and lives until exit.
#include "core/signal/MGDynSigContext.h"
#include "core/signal/MGMutex.h"

MGMutex& SWGlobalGraphLock();

// Takes the context lock, then the global graph lock; releases both on every path.
class SWGraphLocks {
public:
    explicit SWGraphLocks(MGDynSigContext& context) : context_(context) {
        context_.Lock();
        SWGlobalGraphLock().Lock();
    }
    ~SWGraphLocks() {
        SWGlobalGraphLock().Unlock();
        context_.Unlock();
    }
    SWGraphLocks(const SWGraphLocks&) = delete;
    SWGraphLocks& operator=(const SWGraphLocks&) = delete;

private:
    MGDynSigContext& context_;
};
