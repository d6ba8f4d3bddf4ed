/*
 * Runs a graph of pipes block by block, in an order worked out from its connections. Connect and
 * Unlink keep three records of a connection in step: the inlet's sources, the outlet's
 * destinations and an index by ends. A change that affects the order leads to a rebuild, which
 * walks back from the terminals, the pipes without outlets, and puts a limiter on an outlet where
 * a connection closes a loop. While the order is held, removals leave empty slots, and closing
 * them up and rebuilding wait for ReleaseOrder.
 */
#include "core/signal/MGDynSigContext.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <ostream>
#include <typeinfo>
#include <utility>

#include "core/signal/MGOutletLimiter.h"

namespace {

template <class T>
void EraseFirst(std::vector<T>& v, const T& x) {
    auto it = std::find(v.begin(), v.end(), x);
    if (it != v.end()) v.erase(it);
}

}  // namespace

MGDynSigContext::MGDynSigContext() = default;

MGDynSigContext::~MGDynSigContext() {
    // From here on RemovePipe returns at once, so a pipe that calls it while being deleted changes
    // no list.
    destroying_ = true;
    // Every connection is listed by the inlet it feeds; the pipes go without taking them apart.
    for (MGDynSigPipe* p : allPipes_)
        if (p)
            for (MGDynSigPipe::Inlet& in : p->inlets_)
                for (Link* l : in.sources) delete l;
    // The pipes are deleted from a copy, last added first, when the context's own list is already
    // empty.
    const std::vector<MGDynSigPipe*> pipes = allPipes_.Slots();
    allPipes_.Clear();
    for (auto p = pipes.rbegin(); p != pipes.rend(); ++p) delete *p;  // none for a slot a held removal left
    for (OutletLimiter* l : activeLimiters_) delete l;
}

template <class List>
void MGDynSigContext::Vacate(List& list, MGDynSigPipe* pipe) {
    if (!list.Vacate(pipe)) return;
    // Under a hold the slot stays empty and the other entries keep their places; the flag tells
    // ReleaseOrder to close the gaps.
    if (orderHolds_ > 0) vacated_ = true;
    else list.CloseUp();
}

void MGDynSigContext::AddPipe(MGDynSigPipe* pipe) {
    if (!pipe || pipe->context_ == this) return;
    if (pipe->context_) pipe->context_->RemovePipe(pipe);
    pipe->context_ = this;
    pipe->limiters_ = 0;
    allPipes_.Append(pipe);
    if (!pipe->outlets_.empty()) {
        // A pipe with outlets runs only once a terminal draws on it. A stamp one behind the
        // generation marks it as not scheduled.
        pipe->stamp_ = generation_ - 1;
        return;
    }
    // A terminal: scheduled at once, and it has no connections, so the order needs no rebuild.
    pipe->stamp_ = generation_;
    terminalPipes_.Append(pipe);
    updateList_.Append(pipe);
}

void MGDynSigContext::RemovePipe(MGDynSigPipe* pipe) {
    if (destroying_ || !Owns(pipe)) return;
    Vacate(allPipes_, pipe);
    if (IsScheduled(pipe)) Vacate(updateList_, pipe);
    // Set back before the connections go, so that Unlink does not take this pipe for a scheduled
    // source and rebuild the order on its account.
    pipe->stamp_ = generation_ - 1;

    // The last connected first. An empty slot is never last: the lists drop those at once.
    for (MGDynSigPipe::Inlet& in : pipe->inlets_)
        while (!in.sources.Empty()) Unlink(in.sources.Slots().back());
    for (MGDynSigPipe::Outlet& out : pipe->outlets_)
        while (!out.destinations.Empty()) Unlink(out.destinations.Slots().back());
    untidy_.Vacate(pipe);  // its own lists go with it

    // No limiter may outlive the pipe it refers to: a held order loses those on its outlets
    // now and is rebuilt at the release; otherwise the order is rebuilt now.
    bool rebuild = false;
    if (pipe->limiters_ > 0) {
        if (orderHolds_ > 0) {
            DropLimitersOn(pipe);
            orderStale_ = true;
        } else {
            rebuild = true;
        }
    }
    if (pipe->outlets_.empty()) {
        Vacate(terminalPipes_, pipe);
        if (orderHolds_ > 0) orderStale_ = true;
        else rebuild = true;
    }
    // A rebuild during the disconnects may have scheduled it again.
    if (IsScheduled(pipe)) {
        Vacate(updateList_, pipe);
        if (orderHolds_ > 0) orderStale_ = true;
        else rebuild = true;
    }
    pipe->context_ = nullptr;
    if (orderHolds_ == 0) TidyUp();
    // Last, when the pipe is in no list and has no connections, so the walk cannot reach it.
    if (rebuild) RebuildOrder();
    pipe->stamp_ = generation_ - 1;
}

void MGDynSigContext::DropLimitersOn(MGDynSigPipe* pipe) {
    std::erase_if(activeLimiters_, [pipe](OutletLimiter* l) {
        if (l->sourcePipe != pipe) return false;
        delete l;
        return true;
    });
    pipe->limiters_ = 0;
}

bool MGDynSigContext::IsValidLink(const MGDynSigPipe* source, int outlet, const MGDynSigPipe* destination,
                                  int inlet) const {
    return Owns(source) && Owns(destination) && outlet >= 0 && outlet < source->GetOutletCount() && inlet >= 0 &&
           inlet < destination->GetInletCount();
}

bool MGDynSigContext::Connect(MGDynSigPipe* source, int outlet, MGDynSigPipe* destination, int inlet) {
    if (!IsValidLink(source, outlet, destination, inlet)) return false;
    MGDynSigPipe::Inlet& in = destination->inlets_[size_t(inlet)];
    MGDynSigPipe::Outlet& out = source->outlets_[size_t(outlet)];
    // Equal connections are allowed: each call makes a link of its own. The count before adding
    // decides how the inlet is fed. The first source is read straight from its outlet's signal,
    // the second brings in a mix buffer, and a third finds that buffer in place.
    const size_t before = in.sources.Count();
    auto* link = new Link{source, outlet, destination, inlet, &out.signal};
    in.sources.Append(link);
    out.destinations.Append(link);
    byEnds_[EndsOf(link)].links.push_back(link);
    if (before == 0) {
        in.signal = &out.signal;
    } else if (before == 1) {
        in.mixBuffer = std::make_unique<MGSignal>();
        in.signal = in.mixBuffer.get();
        destination->mixingInlets_.push_back(&in);
    }
    // A connection into a pipe that is not scheduled changes nothing that runs, so the order can
    // stay.
    if (IsScheduled(destination)) Reorder();
    return true;
}

bool MGDynSigContext::Disconnect(MGDynSigPipe* source, int outlet, MGDynSigPipe* destination, int inlet) {
    if (!IsValidLink(source, outlet, destination, inlet)) return false;
    const auto same = byEnds_.find({source, outlet, destination, inlet});
    // Of several equal connections the oldest goes first.
    if (same != byEnds_.end()) Unlink(same->second.links[same->second.first]);
    if (orderHolds_ == 0) TidyUp();
    return true;  // also when there was no such connection
}

std::size_t MGDynSigContext::EndsHash::operator()(const Ends& e) const noexcept {
    const std::hash<const void*> h;
    // Multiplying one address keeps a pipe that feeds itself from cancelling to 0, and A to B from
    // hashing like B to A. The shift below does the same for outlet 1, inlet 0 against outlet 0,
    // inlet 1.
    std::size_t k = h(e.source) ^ (h(e.destination) * 0x9e3779b97f4a7c15ULL);
    return k ^ (std::size_t(unsigned(e.outlet)) << 20) ^ std::size_t(unsigned(e.inlet));
}

void MGDynSigContext::Unlink(Link* link) {
    // Copied out of the link, which is deleted before they are last used.
    MGDynSigPipe* source = link->source;
    MGDynSigPipe* destination = link->destination;
    MGDynSigPipe::Inlet& in = destination->inlets_[size_t(link->inlet)];
    auto& destinations = source->outlets_[size_t(link->outlet)].destinations;
    destinations.Vacate(link);
    in.sources.Vacate(link);
    const auto ends = byEnds_.find(EndsOf(link));
    SameEnds& same = ends->second;
    // Entries before first belong to links already gone. With three equal connections, Disconnect
    // moves first from 0 to 1 without shifting the rest, while RemovePipe works from the newest
    // and so pops the back.
    if (same.links[same.first] == link) ++same.first;
    else if (same.links.back() == link) same.links.pop_back();
    else same.links.erase(std::find(same.links.begin(), same.links.end(), link));  // neither end: not met
    // An entry goes with its last link, so one that Disconnect finds has a link at first.
    if (same.first == same.links.size()) byEnds_.erase(ends);
    delete link;
    if (destinations.Vacancies() > 0) MarkUntidy(source);
    if (in.sources.Vacancies() > 0) MarkUntidy(destination);

    // Back to one source or none, the inlet needs no mixing: it reads the remaining source
    // directly, or silence. The remaining one may sit behind slots not yet closed up, hence the
    // search for the first filled.
    if (in.sources.Count() < 2) {
        if (in.sources.Empty()) in.signal = &MGSilentSignal;
        else in.signal = in.sources[in.sources.FirstFilled()]->signal;
        if (in.mixBuffer) {
            in.mixBuffer.reset();
            EraseFirst(destination->mixingInlets_, &in);
        }
    }

    if (IsScheduled(source)) {
        // The order still suits the connections that remain, so it is rebuilt only when the source
        // has nothing left to feed and should drop out.
        const bool feedsNothing = std::all_of(source->outlets_.begin(), source->outlets_.end(),
                                              [](const auto& o) { return o.destinations.Empty(); });
        if (feedsNothing) Reorder();
    }
}

void MGDynSigContext::MarkUntidy(MGDynSigPipe* pipe) {
    if (!untidy_.Holds(pipe)) untidy_.Append(pipe);
}

void MGDynSigContext::TidyUp() {
    for (MGDynSigPipe* p : untidy_) {
        if (!p) continue;  // it went meanwhile
        // Each marked pipe's lists close up once, however many connections they lost during a
        // hold.
        for (MGDynSigPipe::Inlet& in : p->inlets_) in.sources.CloseUp();
        for (MGDynSigPipe::Outlet& out : p->outlets_) out.destinations.CloseUp();
    }
    untidy_.Clear();
}

void MGDynSigContext::Reorder() {
    if (orderHolds_ > 0) orderStale_ = true;
    else RebuildOrder();
}

void MGDynSigContext::ReleaseOrder() {
    // Holds nest: with two in force the first release only lowers the count to 1, and the second
    // does the work. A release without a hold is ignored.
    if (orderHolds_ == 0 || --orderHolds_ > 0) return;
    if (vacated_) {
        vacated_ = false;
        allPipes_.CloseUp();
        terminalPipes_.CloseUp();
        // A stale update list is left alone, as the rebuild below empties it anyway.
        if (!orderStale_) updateList_.CloseUp();
    }
    TidyUp();
    if (orderStale_) RebuildOrder();
}

void MGDynSigContext::ClearOrder() {
    // Unschedules every pipe at once, since no stamp matches the new generation. Unlike a rebuild,
    // this deletes the limiters with their state and leaves the order empty and stale.
    ++generation_;
    updateList_.Clear();
    for (OutletLimiter* l : activeLimiters_) {
        l->sourcePipe->limiters_ = 0;
        delete l;
    }
    activeLimiters_.clear();
    orderStale_ = true;
}

void MGDynSigContext::RebuildOrder() {
    ++rebuilds_;
    orderStale_ = false;
    // Makes all pipes count as unvisited without touching them.
    ++generation_;
    updateList_.Clear();
    for (OutletLimiter* l : activeLimiters_) l->sourcePipe->limiters_ = 0;
    // The old limiters become spares for the walk to take back, so a loop that survives the
    // rebuild keeps its limiter's state. Those still there afterwards are deleted; a slot taken
    // back is null, which delete ignores.
    spareLimiters_.swap(activeLimiters_);
    activeLimiters_.clear();
    for (MGDynSigPipe* t : terminalPipes_)
        if (t) VisitPipe(t);
    for (OutletLimiter*& l : spareLimiters_) delete l;
    spareLimiters_.clear();
}

// Depth first, sources before consumers. Iterative, so that a long chain cannot exhaust
// the stack; the order is that of the plain recursive walk.
void MGDynSigContext::VisitPipe(MGDynSigPipe* root) {
    walk_.clear();
    // In progress means on the path from the root to the current pipe. Say terminal T is fed by A,
    // and A and B feed each other. The walk goes T, A, B; B finds A stamped and still in progress,
    // so A's outlet to B gets a limiter. The order becomes B, A, T.
    root->inProgress_ = true;
    root->stamp_ = generation_;
    walk_.push_back({root, 0, 0});
    while (!walk_.empty()) {
        WalkFrame& f = walk_.back();
        MGDynSigPipe* p = f.pipe;
        MGDynSigPipe* next = nullptr;
        // The frame keeps its inlet and source indexes, so a pipe resumes after the source it
        // descended into. A source stamped but no longer in progress is already in the list and
        // needs nothing.
        while (f.inlet < p->inlets_.size()) {
            const std::vector<Link*>& sources = p->inlets_[f.inlet].sources.Slots();
            if (f.source >= sources.size()) {
                ++f.inlet;
                f.source = 0;
                continue;
            }
            const Link* l = sources[f.source++];
            if (!l) continue;
            if (l->source->stamp_ != generation_) {
                next = l->source;
                break;
            }
            if (l->source->inProgress_) WantLimiter(l->source, l->outlet);  // this connection closes a loop
        }
        if (next) {
            next->inProgress_ = true;
            next->stamp_ = generation_;
            walk_.push_back({next, 0, 0});  // f is not used after this
            continue;
        }
        // Reached when no source is left to visit, which puts a pipe behind all its sources except
        // those that close a loop.
        updateList_.Append(p);
        p->inProgress_ = false;
        walk_.pop_back();
    }
}

// One limiter per (pipe, outlet); one found again keeps its state.
void MGDynSigContext::WantLimiter(MGDynSigPipe* source, int outlet) {
    // The null test is for spares already taken back during this rebuild.
    auto same = [&](const OutletLimiter* l) { return l && l->sourcePipe == source && l->outletIndex == outlet; };
    if (std::any_of(activeLimiters_.begin(), activeLimiters_.end(), same)) return;
    auto spare = std::find_if(spareLimiters_.begin(), spareLimiters_.end(), same);
    OutletLimiter* l;
    if (spare != spareLimiters_.end()) {
        l = *spare;
        *spare = nullptr;
    } else {
        l = new OutletLimiter(source, outlet);
    }
    activeLimiters_.push_back(l);
    // RemovePipe goes by this count to tell whether limiters refer to the pipe.
    ++source->limiters_;
}

void MGDynSigContext::Reset() {
    // The context is itself the mutex that ProcessBlock holds, so a reset falls between blocks.
    // Only scheduled pipes are reset, whereas ClearMemory reaches all of them.
    std::lock_guard<MGMutex> lock(*this);
    for (MGDynSigPipe* p : updateList_)
        if (p) p->Reset();
}

void MGDynSigContext::ClearMemory() {
    std::lock_guard<MGMutex> lock(*this);
    for (MGDynSigPipe* p : allPipes_) {
        if (!p) continue;
        // A loop's consumer reads its source's outlet of the block before.
        for (MGDynSigPipe::Outlet& o : p->outlets_) o.signal.Fill(0.0f);
        p->ClearMemory();
    }
    for (OutletLimiter* l : activeLimiters_) l->Clear();
}

std::vector<MGDynSigContext::ThroughPlaying> MGDynSigContext::BeginOfflineRender() {
    std::lock_guard<MGMutex> lock(*this);
    std::vector<ThroughPlaying> throughPlaying;
    for (MGDynSigPipe* p : updateList_) {
        if (!p) continue;
        // An empty answer means nothing to report; any other is returned as that pipe's reason.
        if (std::string why = p->BeginOfflineRender(); !why.empty()) throughPlaying.push_back({p, std::move(why)});
    }
    return throughPlaying;
}

void MGDynSigContext::EndOfflineRender() {
    std::lock_guard<MGMutex> lock(*this);
    // Every pipe: one taken out of the order since has begun as well.
    for (MGDynSigPipe* p : allPipes_)
        if (p) p->EndOfflineRender();
}

void MGDynSigContext::ProcessBlock() {
    std::lock_guard<MGMutex> lock(*this);
    // Read before the pipes run, so that the exchange at the end can tell whether the position was
    // set meanwhile.
    double position = clockPosition_.load(std::memory_order_relaxed);
    for (MGDynSigPipe* p : updateList_) {
        if (!p) continue;  // removed while the order is held
        p->MixInlets();
        p->Process();
    }
    // Applied after all pipes have run: consumers later in this block's order got the signal
    // unlimited, and the limited one is what a loop reads in the next block.
    for (OutletLimiter* l : activeLimiters_) l->Apply(l->sourcePipe->OutletSignal(l->outletIndex));
    if (clockRunning_.load(std::memory_order_relaxed)) {
        // A position set by another thread during the block wins over the advance.
        const double next = position + MGBlockSize / samplesPerTick_.load(std::memory_order_relaxed);
        // The strong form, as a spurious failure would lose a block's advance.
        clockPosition_.compare_exchange_strong(position, next, std::memory_order_relaxed);
    }
}

bool MGDynSigContext::SetTempo(double bpm) {
    // Zero, negative, infinite and NaN tempos are refused and the old one stays. Other values
    // outside the limits are clamped and still return true.
    if (!std::isfinite(bpm) || !(bpm > 0.0)) return false;
    bpm = std::clamp(bpm, kMinTempo, kMaxTempo);
    // At 120 beats a minute, 2 a second, a tick lasts the sample rate divided by twice the ticks
    // per beat.
    samplesPerTick_ = MGSampleRate / (bpm / 60 * kTicksPerBeat);
    return true;
}

void MGDynSigContext::Dump(std::ostream& out) const {
    auto list = [&out](const auto& pipes) {
        for (const MGDynSigPipe* p : pipes) {
            if (!p) continue;
            const char* raw = typeid(*p).name();
            int status = 0;
            // The demangled name is allocated for the caller, hence the free below. On failure it
            // is null, which free accepts, and the raw name is printed.
            char* name = abi::__cxa_demangle(raw, nullptr, nullptr, &status);
            out << '\t' << (status == 0 && name ? name : raw) << "\t [ " << static_cast<const void*>(p) << " ]\n";
            std::free(name);
        }
    };
    out << "All Pipes:\n";
    list(allPipes_);
    out << "Terminal Pipes:\n";
    list(terminalPipes_);
    out << "Update List:\n";
    list(updateList_);
}
