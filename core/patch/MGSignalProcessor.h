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

protected:
    // For ClearMemory: the changed bit of every property but the texts, so that the next
    // block takes each value afresh, as the first block after a document was read does. A
    // text names a file or a path that is in use already; taking it again would only read
    // the file again.
    void MarkValuesChanged();
};
