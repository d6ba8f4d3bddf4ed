#pragma once
// A node of the signal graph: a fixed number of inlets and outlets, turning one block per
// inlet into one block per outlet. Processors derive from it.
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "core/signal/MGSignal.h"
#include "platform/containers/SlotList.h"

class SWContraption;
class MGDynSigContext;

class MGDynSigPipe {
public:
    // One connection from an outlet to an inlet, listed by both: among the outlet's
    // destinations and among the inlet's sources, each in connection order. It knows its place
    // in both lists, so that it leaves them without a look for itself however many connections
    // they hold.
    struct Link {
        MGDynSigPipe* source;
        int outlet;
        MGDynSigPipe* destination;
        int inlet;
        const MGSignal* signal;  // the source outlet's, which the inlet reads
        // Kept by the two lists.
        std::size_t atSource = 0, atDestination = 0;
    };
    // While the context's order is held (MGDynSigContext::HoldOrder), a connection that went
    // leaves an empty slot (none) in these lists until the release; outside a hold they hold
    // no empty slot.
    using SourceList = plat::SlotList<Link, &Link::atDestination>;
    using DestinationList = plat::SlotList<Link, &Link::atSource>;

    struct Inlet {
        SourceList sources;  // in connection order

        // What Process reads: the silent block, the single source's outlet signal (shared,
        // not copied), or the mix buffer while two or more sources feed the inlet.
        const MGSignal* signal = &MGSilentSignal;

        // Copies the first source into the mix buffer and adds the others in connection order.
        void Mix();

    private:
        friend class MGDynSigContext;
        std::unique_ptr<MGSignal> mixBuffer;  // owned apart from the signal view above
    };

    struct Outlet {
        DestinationList destinations;  // in connection order
        MGSignal signal;               // written by Process; starts silent
    };

    // With a context the pipe is registered at once; makers pass none and the document
    // attaches the finished processor later.
    MGDynSigPipe(MGDynSigContext* context, int inletCount, int outletCount);
    // Unregisters the pipe. By then the derived processor is already gone, so a pipe that may
    // be scheduled is detached (SetContext(nullptr)) under the context lock before it is deleted.
    virtual ~MGDynSigPipe();
    MGDynSigPipe(const MGDynSigPipe&) = delete;
    MGDynSigPipe& operator=(const MGDynSigPipe&) = delete;

    virtual void Reset() {}
    // Before an export only, after Reset: everything that playing changed (delay lines,
    // filter states, phases, envelopes, voices, ramps, latches, noise seeds) goes back to
    // how the pipe was made, so that an export does not depend on what was played before.
    // Live playing never calls it. User-interface thread, audio off, under the context lock;
    // it frees and allocates nothing.
    virtual void ClearMemory() {}
    // Around an export, before its Reset and after its last block, on every path out. A pipe
    // that plays through something it cannot empty (a hosted plug-in, which keeps a reverb's
    // tail through any reset) renders the export through a fresh copy of it, and leaves what
    // plays as it was. Begin says why the pipe renders through what plays instead (it could
    // not make a copy); "" when it renders through its own. End on a pipe that did not begin
    // does nothing. User-interface thread, audio off, under the context lock.
    virtual std::string BeginOfflineRender() { return {}; }
    virtual void EndOfflineRender() {}
    // One block from the inlet signals into every sample of every outlet signal.
    virtual void Process() = 0;

    // Moves the pipe to another context (or none), dropping its connections.
    void SetContext(MGDynSigContext* context);
    MGDynSigContext* GetContext() const { return context_; }

    SWContraption* GetOwner() const { return owner_; }
    void SetOwner(SWContraption* owner) { owner_ = owner; }

    int GetInletCount() const { return static_cast<int>(inlets_.size()); }
    int GetOutletCount() const { return static_cast<int>(outlets_.size()); }
    const Inlet& GetInlet(int i) const { return inlets_[size_t(i)]; }
    const Outlet& GetOutlet(int o) const { return outlets_[size_t(o)]; }
    const MGSignal& InletSignal(int i) const { return *inlets_[size_t(i)].signal; }
    MGSignal& OutletSignal(int o) { return outlets_[size_t(o)].signal; }
    const MGSignal& OutletSignal(int o) const { return outlets_[size_t(o)].signal; }

    void MixInlets() {
        for (Inlet* in : mixingInlets_) in->Mix();
    }

private:
    friend class MGDynSigContext;

    SWContraption* owner_ = nullptr;  // set by the contraption that holds the processor
    MGDynSigContext* context_ = nullptr;
    int stamp_ = -1;  // the generation in which the pipe was last scheduled
    bool inProgress_ = false;
    // Where the context lists it: all pipes, the terminals, the order (while scheduled), the
    // pipes whose connection lists hold empty slots; and how many of the limiters in force are
    // on its outlets. A pipe that goes leaves its context's lists without a look for itself in
    // them.
    size_t listedAt_ = 0, terminalAt_ = 0, orderedAt_ = 0, untidyAt_ = 0;
    int limiters_ = 0;
    std::vector<Inlet> inlets_;
    std::vector<Inlet*> mixingInlets_;  // inlets with two or more sources
    std::vector<Outlet> outlets_;
};
