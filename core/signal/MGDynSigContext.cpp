#include "core/signal/MGDynSigContext.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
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
    destroying_ = true;
    while (!allPipes_.empty()) {
        MGDynSigPipe* p = allPipes_.back();
        allPipes_.pop_back();
        delete p;  // none for a slot a held removal left
    }
    for (OutletLimiter* l : activeLimiters_) delete l;
}

void MGDynSigContext::Append(std::vector<MGDynSigPipe*>& list, Slot slot, MGDynSigPipe* pipe) {
    pipe->*slot = list.size();
    list.push_back(pipe);
}

void MGDynSigContext::Vacate(std::vector<MGDynSigPipe*>& list, Slot slot, MGDynSigPipe* pipe) {
    const size_t at = pipe->*slot;
    if (at >= list.size() || list[at] != pipe) return;
    if (orderHolds_ > 0) {
        list[at] = nullptr;
        vacated_ = true;
        return;
    }
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(at));
    for (size_t i = at; i < list.size(); ++i)
        if (list[i]) list[i]->*slot = i;
}

void MGDynSigContext::Compact(std::vector<MGDynSigPipe*>& list, Slot slot) {
    std::erase(list, nullptr);
    for (size_t i = 0; i < list.size(); ++i) list[i]->*slot = i;
}

void MGDynSigContext::AddPipe(MGDynSigPipe* pipe) {
    if (!pipe || pipe->context_ == this) return;
    if (pipe->context_) pipe->context_->RemovePipe(pipe);
    pipe->context_ = this;
    pipe->limiters_ = 0;
    Append(allPipes_, &MGDynSigPipe::listedAt_, pipe);
    if (!pipe->outlets_.empty()) {
        pipe->stamp_ = generation_ - 1;
        return;
    }
    // A terminal: scheduled at once, and it has no connections, so the order needs no rebuild.
    pipe->stamp_ = generation_;
    Append(terminalPipes_, &MGDynSigPipe::terminalAt_, pipe);
    Append(updateList_, &MGDynSigPipe::orderedAt_, pipe);
}

void MGDynSigContext::RemovePipe(MGDynSigPipe* pipe) {
    if (destroying_ || !Owns(pipe)) return;
    Vacate(allPipes_, &MGDynSigPipe::listedAt_, pipe);
    if (IsScheduled(pipe)) Vacate(updateList_, &MGDynSigPipe::orderedAt_, pipe);
    pipe->stamp_ = generation_ - 1;

    for (size_t i = 0; i < pipe->inlets_.size(); ++i) {
        auto& sources = pipe->inlets_[i].sources;
        while (!sources.empty()) {
            const auto r = sources.back();
            Unlink(r.pipe, r.outlet, pipe, static_cast<int>(i), Match::Last);
        }
    }
    for (size_t o = 0; o < pipe->outlets_.size(); ++o) {
        auto& destinations = pipe->outlets_[o].destinations;
        while (!destinations.empty()) {
            const auto r = destinations.back();
            Unlink(pipe, static_cast<int>(o), r.pipe, r.inlet, Match::Last);
        }
    }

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
        Vacate(terminalPipes_, &MGDynSigPipe::terminalAt_, pipe);
        if (orderHolds_ > 0) orderStale_ = true;
        else rebuild = true;
    }
    // A rebuild during the disconnects may have scheduled it again.
    if (IsScheduled(pipe)) {
        Vacate(updateList_, &MGDynSigPipe::orderedAt_, pipe);
        if (orderHolds_ > 0) orderStale_ = true;
        else rebuild = true;
    }
    pipe->context_ = nullptr;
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
    const size_t before = in.sources.size();
    in.sources.push_back({source, outlet});
    out.destinations.push_back({destination, inlet});
    if (before == 0) {
        in.signal = &out.signal;
    } else if (before == 1) {
        in.mixBuffer = std::make_unique<MGSignal>();
        in.signal = in.mixBuffer.get();
        destination->mixingInlets_.push_back(&in);
    }
    if (IsScheduled(destination)) Reorder();
    return true;
}

bool MGDynSigContext::Disconnect(MGDynSigPipe* source, int outlet, MGDynSigPipe* destination, int inlet) {
    return Unlink(source, outlet, destination, inlet, Match::First);
}

namespace {
// The last element that passes the test; end when none does.
template <class V, class Test>
typename V::iterator FindLast(V& v, Test test) {
    const auto it = std::find_if(v.rbegin(), v.rend(), test);
    return it == v.rend() ? v.end() : std::prev(it.base());
}

// The only element that passes the test, looked for from both ends at once: one near
// either end is found at once.
template <class V, class Test>
typename V::iterator FindOnly(V& v, Test test) {
    for (size_t lo = 0, hi = v.size(); lo < hi;) {
        if (test(v[lo])) return v.begin() + static_cast<std::ptrdiff_t>(lo);
        if (++lo < hi && test(v[--hi])) return v.begin() + static_cast<std::ptrdiff_t>(hi);
    }
    return v.end();
}

// The first element that passes the test in a, looked for whole, and the first in b, which
// holds as many of them: looked for from both ends when there is only one.
template <class A, class TestA, class B, class TestB>
void FindFirstPair(A& a, TestA testA, typename A::iterator& inA, B& b, TestB testB, typename B::iterator& inB) {
    inA = a.end();
    size_t count = 0;
    for (auto it = a.begin(); it != a.end(); ++it)
        if (testA(*it) && count++ == 0) inA = it;
    if (count == 0) inB = b.end();
    else inB = count == 1 ? FindOnly(b, testB) : std::find_if(b.begin(), b.end(), testB);
}
}  // namespace

bool MGDynSigContext::Unlink(MGDynSigPipe* source, int outlet, MGDynSigPipe* destination, int inlet, Match match) {
    if (!IsValidLink(source, outlet, destination, inlet)) return false;
    auto& destinations = source->outlets_[size_t(outlet)].destinations;
    MGDynSigPipe::Inlet& in = destination->inlets_[size_t(inlet)];
    const auto toDestination = [&](const auto& r) { return r.pipe == destination && r.inlet == inlet; };
    const auto toSource = [&](const auto& r) { return r.pipe == source && r.outlet == outlet; };
    auto d = destinations.end();
    auto s = in.sources.end();
    if (match == Match::Last) {
        d = FindLast(destinations, toDestination);
        s = FindLast(in.sources, toSource);
    } else if (destinations.size() <= in.sources.size()) {
        // Each connection is listed on both sides: the shorter list tells how many there are
        // and the longer one, a pipe's many sources or destinations, is searched less.
        FindFirstPair(destinations, toDestination, d, in.sources, toSource, s);
    } else {
        FindFirstPair(in.sources, toSource, s, destinations, toDestination, d);
    }
    if (d == destinations.end() || s == in.sources.end()) return true;  // no such connection
    destinations.erase(d);
    in.sources.erase(s);

    if (in.sources.size() < 2) {
        if (in.sources.empty()) {
            in.signal = &MGSilentSignal;
        } else {
            const auto& r = in.sources.front();
            in.signal = &r.pipe->outlets_[size_t(r.outlet)].signal;
        }
        in.mixBuffer.reset();
        EraseFirst(destination->mixingInlets_, &in);
    }

    if (IsScheduled(source)) {
        const bool feedsNothing = std::all_of(source->outlets_.begin(), source->outlets_.end(),
                                              [](const auto& o) { return o.destinations.empty(); });
        if (feedsNothing) Reorder();
    }
    return true;
}

void MGDynSigContext::Reorder() {
    if (orderHolds_ > 0) orderStale_ = true;
    else RebuildOrder();
}

void MGDynSigContext::ReleaseOrder() {
    if (orderHolds_ == 0 || --orderHolds_ > 0) return;
    if (vacated_) {
        vacated_ = false;
        Compact(allPipes_, &MGDynSigPipe::listedAt_);
        Compact(terminalPipes_, &MGDynSigPipe::terminalAt_);
        if (!orderStale_) Compact(updateList_, &MGDynSigPipe::orderedAt_);
    }
    if (orderStale_) RebuildOrder();
}

void MGDynSigContext::ClearOrder() {
    ++generation_;
    updateList_.clear();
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
    ++generation_;
    updateList_.clear();
    for (OutletLimiter* l : activeLimiters_) l->sourcePipe->limiters_ = 0;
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
    root->inProgress_ = true;
    root->stamp_ = generation_;
    walk_.push_back({root, 0, 0});
    while (!walk_.empty()) {
        WalkFrame& f = walk_.back();
        MGDynSigPipe* p = f.pipe;
        MGDynSigPipe* next = nullptr;
        while (f.inlet < p->inlets_.size()) {
            const auto& sources = p->inlets_[f.inlet].sources;
            if (f.source >= sources.size()) {
                ++f.inlet;
                f.source = 0;
                continue;
            }
            const auto r = sources[f.source++];
            if (r.pipe->stamp_ != generation_) {
                next = r.pipe;
                break;
            }
            if (r.pipe->inProgress_) WantLimiter(r.pipe, r.outlet);  // this connection closes a loop
        }
        if (next) {
            next->inProgress_ = true;
            next->stamp_ = generation_;
            walk_.push_back({next, 0, 0});  // f is not used after this
            continue;
        }
        Append(updateList_, &MGDynSigPipe::orderedAt_, p);
        p->inProgress_ = false;
        walk_.pop_back();
    }
}

// One limiter per (pipe, outlet); one found again keeps its state.
void MGDynSigContext::WantLimiter(MGDynSigPipe* source, int outlet) {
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
    ++source->limiters_;
}

void MGDynSigContext::Reset() {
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
    double position = clockPosition_.load(std::memory_order_relaxed);
    for (MGDynSigPipe* p : updateList_) {
        if (!p) continue;  // removed while the order is held
        p->MixInlets();
        p->Process();
    }
    for (OutletLimiter* l : activeLimiters_) l->Apply(l->sourcePipe->OutletSignal(l->outletIndex));
    if (clockRunning_.load(std::memory_order_relaxed)) {
        // A position set by another thread during the block wins over the advance.
        const double next = position + MGBlockSize / samplesPerTick_.load(std::memory_order_relaxed);
        clockPosition_.compare_exchange_strong(position, next, std::memory_order_relaxed);
    }
}

bool MGDynSigContext::SetTempo(double bpm) {
    if (!std::isfinite(bpm) || !(bpm > 0.0)) return false;
    bpm = std::clamp(bpm, kMinTempo, kMaxTempo);
    samplesPerTick_ = MGSampleRate / (bpm / 60 * kTicksPerBeat);
    return true;
}

void MGDynSigContext::Dump(std::ostream& out) const {
    auto list = [&out](const std::vector<MGDynSigPipe*>& pipes) {
        for (const MGDynSigPipe* p : pipes) {
            if (!p) continue;
            const char* raw = typeid(*p).name();
            int status = 0;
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
