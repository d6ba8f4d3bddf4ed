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

// Pipes go mostly in the reverse order of their coming: looked for from the end.
template <class T>
void EraseLast(std::vector<T>& v, const T& x) {
    auto it = std::find(v.rbegin(), v.rend(), x);
    if (it != v.rend()) v.erase(std::next(it).base());
}

}  // namespace

MGDynSigContext::MGDynSigContext() = default;

MGDynSigContext::~MGDynSigContext() {
    destroying_ = true;
    while (!allPipes_.empty()) {
        MGDynSigPipe* p = allPipes_.back();
        allPipes_.pop_back();
        delete p;
    }
    for (OutletLimiter* l : activeLimiters_) delete l;
}

void MGDynSigContext::AddPipe(MGDynSigPipe* pipe) {
    if (!pipe || pipe->context_ == this) return;
    if (pipe->context_) pipe->context_->RemovePipe(pipe);
    pipe->context_ = this;
    allPipes_.push_back(pipe);
    if (!pipe->outlets_.empty()) {
        pipe->stamp_ = generation_ - 1;
        return;
    }
    // A terminal: scheduled at once, and it has no connections, so the order needs no rebuild.
    pipe->stamp_ = generation_;
    terminalPipes_.push_back(pipe);
    updateList_.push_back(pipe);
}

void MGDynSigContext::RemovePipe(MGDynSigPipe* pipe) {
    if (destroying_ || !Owns(pipe)) return;
    EraseLast(allPipes_, pipe);
    if (IsScheduled(pipe)) EraseFirst(updateList_, pipe);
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

    // No limiter may outlive the pipe it refers to, held order or not.
    bool rebuild = HasLimiterOn(pipe);
    if (pipe->outlets_.empty()) {
        EraseLast(terminalPipes_, pipe);
        if (orderHolds_ > 0) orderStale_ = true;
        else rebuild = true;
    }
    // A rebuild during the disconnects may have scheduled it again.
    if (IsScheduled(pipe)) {
        EraseFirst(updateList_, pipe);
        if (orderHolds_ > 0) orderStale_ = true;
        else rebuild = true;
    }
    pipe->context_ = nullptr;
    if (rebuild) RebuildOrder();
    pipe->stamp_ = generation_ - 1;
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
// The first or the last element that passes the test; end when none does.
template <class V, class Test>
typename V::iterator Find(V& v, bool last, Test test) {
    if (!last) return std::find_if(v.begin(), v.end(), test);
    const auto it = std::find_if(v.rbegin(), v.rend(), test);
    return it == v.rend() ? v.end() : std::prev(it.base());
}
}  // namespace

bool MGDynSigContext::Unlink(MGDynSigPipe* source, int outlet, MGDynSigPipe* destination, int inlet, Match match) {
    if (!IsValidLink(source, outlet, destination, inlet)) return false;
    const bool last = match == Match::Last;
    auto& destinations = source->outlets_[size_t(outlet)].destinations;
    auto d = Find(destinations, last, [&](const auto& r) { return r.pipe == destination && r.inlet == inlet; });
    MGDynSigPipe::Inlet& in = destination->inlets_[size_t(inlet)];
    auto s = Find(in.sources, last, [&](const auto& r) { return r.pipe == source && r.outlet == outlet; });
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
    if (orderHolds_ > 0 && --orderHolds_ == 0 && orderStale_) RebuildOrder();
}

void MGDynSigContext::ClearOrder() {
    ++generation_;
    updateList_.clear();
    for (OutletLimiter* l : activeLimiters_) delete l;
    activeLimiters_.clear();
    orderStale_ = true;
}

void MGDynSigContext::RebuildOrder() {
    ++rebuilds_;
    orderStale_ = false;
    ++generation_;
    updateList_.clear();
    spareLimiters_.swap(activeLimiters_);
    activeLimiters_.clear();
    for (MGDynSigPipe* t : terminalPipes_) VisitPipe(t);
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
        updateList_.push_back(p);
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
}

bool MGDynSigContext::HasLimiterOn(const MGDynSigPipe* pipe) const {
    return std::any_of(activeLimiters_.begin(), activeLimiters_.end(),
                       [&](const OutletLimiter* l) { return l->sourcePipe == pipe; });
}

void MGDynSigContext::Reset() {
    std::lock_guard<MGMutex> lock(*this);
    for (MGDynSigPipe* p : updateList_) p->Reset();
}

void MGDynSigContext::ClearMemory() {
    std::lock_guard<MGMutex> lock(*this);
    for (MGDynSigPipe* p : allPipes_) {
        // A loop's consumer reads its source's outlet of the block before.
        for (MGDynSigPipe::Outlet& o : p->outlets_) o.signal.Fill(0.0f);
        p->ClearMemory();
    }
    for (OutletLimiter* l : activeLimiters_) l->Clear();
}

std::vector<MGDynSigContext::SharedRender> MGDynSigContext::BeginOfflineRender() {
    std::lock_guard<MGMutex> lock(*this);
    std::vector<SharedRender> shared;
    for (MGDynSigPipe* p : updateList_)
        if (std::string why = p->BeginOfflineRender(); !why.empty()) shared.push_back({p, std::move(why)});
    return shared;
}

void MGDynSigContext::EndOfflineRender() {
    std::lock_guard<MGMutex> lock(*this);
    // Every pipe: one taken out of the order since has begun as well.
    for (MGDynSigPipe* p : allPipes_) p->EndOfflineRender();
}

void MGDynSigContext::ProcessBlock() {
    std::lock_guard<MGMutex> lock(*this);
    double position = clockPosition_.load(std::memory_order_relaxed);
    for (MGDynSigPipe* p : updateList_) {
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
