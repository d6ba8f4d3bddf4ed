#pragma once
// The base of every contraption's processor: a pipe of the signal graph that also
// shows its parameters as a property table.
#include <istream>
#include <ostream>

#include "core/signal/MGDynSigPipe.h"
#include "core/signal/MGPropertyTable.h"

class MGSignalProcessor : public MGDynSigPipe {
public:
    using MGDynSigPipe::MGDynSigPipe;
    ~MGSignalProcessor() override = default;

    // The processor's properties; a processor without any shows the shared empty table.
    virtual MGPropertyTable& GetPropertyTable();
    virtual std::istream& ReadProperties(std::istream& is);
    virtual std::ostream& WriteProperties(std::ostream& os);
};
