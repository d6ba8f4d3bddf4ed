/*
 * Lends out one processor per port and keeps it after its release, so a later claim gets the same
 * object. A claim makes the processor if needed and sets a flag; a release clears the flag and
 * takes the processor out of its context. A set flag therefore means that the processor exists,
 * and the query methods rely on this when they use its pointer. Signal queries go further and ask
 * whether an input is scheduled or an output has buffers to give.
 */
#include "core/patch/SWIOContraptionPool.h"

#include "core/engine/SWFileThread.h"
#include "core/patch/SWAuxIn.h"
#include "core/patch/SWAuxOut.h"
#include "core/patch/SWSoundIn.h"
#include "core/patch/SWSoundOut.h"
#include "core/signal/MGDynSigContext.h"

namespace {
// Port 0 belongs to SoundIn and SoundOut, so the aux methods refuse it along with numbers out of
// range.
bool auxPort(int k) { return k >= 1 && k < SWIOContraptionPool::kPorts; }
bool anyPort(int p) { return p >= 0 && p < SWIOContraptionPool::kPorts; }
}  // namespace

SWIOContraptionPool& SWIOContraptionPool::Instance() {
    static SWIOContraptionPool pool;
    return pool;
}

void SWIOContraptionPool::DestroyInstance() { Instance().DeleteProcessors(); }

// After DestroyInstance this finds only empty pointers and does no harm.
SWIOContraptionPool::~SWIOContraptionPool() { DeleteProcessors(); }

void SWIOContraptionPool::DeleteProcessors() {
    // Each leaves its context before it goes, in case a document still holds one.
    auto drop = [](auto& p) {
        if (p) p->SetContext(nullptr);
        p.reset();
    };
    drop(soundIn_);
    drop(soundOut_);
    for (auto& p : auxIn_) drop(p);
    for (auto& p : auxOut_) drop(p);
    // With the flags cleared, a release that comes after the deletion returns at its first test
    // and does not touch a null processor.
    soundInClaimed_ = soundOutClaimed_ = false;
    auxInClaimed_.fill(false);
    auxOutClaimed_.fill(false);
    // These point into the input processors just deleted. The file thread is kept, so processors
    // made later still attach to it.
    inputBuffers_.fill(Pair{});
}

SWSoundIn* SWIOContraptionPool::ClaimSoundIn() {
    if (soundInClaimed_) return nullptr;
    if (!soundIn_) {
        soundIn_ = std::make_unique<SWSoundIn>();
        // The addresses are taken once, when the processor is made, and hold until
        // DeleteProcessors; a release leaves them in place.
        inputBuffers_[0] = Pair{&soundIn_->OutputLeft(), &soundIn_->OutputRight()};
        if (fileThread_) fileThread_->Attach(*soundIn_);
    }
    soundInClaimed_ = true;
    return soundIn_.get();
}

SWAuxIn* SWIOContraptionPool::ClaimAuxIn(int k) {
    // The range test must come first, since it guards the array index.
    if (!auxPort(k) || auxInClaimed_[k]) return nullptr;
    auto& p = auxIn_[k];
    if (!p) {
        p = std::make_unique<SWAuxIn>();
        inputBuffers_[k] = Pair{&p->OutletSignal(0), &p->OutletSignal(1)};
    }
    auxInClaimed_[k] = true;
    return p.get();
}

SWSoundOut* SWIOContraptionPool::ClaimSoundOut() {
    if (soundOutClaimed_) return nullptr;
    if (!soundOut_) {
        soundOut_ = std::make_unique<SWSoundOut>();
        if (fileThread_) fileThread_->Attach(*soundOut_);
    }
    // A reused processor must not offer signals from its previous claim, so the latches are
    // cleared on each claim as well as on release.
    soundOut_->ClearLatches();
    soundOutClaimed_ = true;
    return soundOut_.get();
}

SWAuxOut* SWIOContraptionPool::ClaimAuxOut(int k) {
    if (!auxPort(k) || auxOutClaimed_[k]) return nullptr;
    auto& p = auxOut_[k];
    if (!p) p = std::make_unique<SWAuxOut>();
    p->ClearLatches();
    auxOutClaimed_[k] = true;
    return p.get();
}

void SWIOContraptionPool::ReleaseSoundIn() {
    // A second release does nothing, so it cannot disturb a processor that is no longer claimed.
    if (!soundInClaimed_) return;
    soundInClaimed_ = false;
    soundIn_->SetContext(nullptr);
    soundIn_->ResetProperties();
}

void SWIOContraptionPool::ReleaseAuxIn(int k) {
    if (!auxPort(k) || !auxInClaimed_[k]) return;
    auxInClaimed_[k] = false;
    auxIn_[k]->SetContext(nullptr);
}

void SWIOContraptionPool::ReleaseSoundOut() {
    if (!soundOutClaimed_) return;
    soundOutClaimed_ = false;
    soundOut_->SetContext(nullptr);
    soundOut_->ClearLatches();
    soundOut_->ResetProperties();
}

void SWIOContraptionPool::ReleaseAuxOut(int k) {
    if (!auxPort(k) || !auxOutClaimed_[k]) return;
    auxOutClaimed_[k] = false;
    auxOut_[k]->SetContext(nullptr);
    auxOut_[k]->ClearLatches();
}

bool SWIOContraptionPool::IsInputPortInUse(int port) const {
    if (!anyPort(port)) return false;
    return port == 0 ? soundInClaimed_ : auxInClaimed_[port];
}

bool SWIOContraptionPool::IsOutputPortInUse(int port) const {
    if (!anyPort(port)) return false;
    return port == 0 ? soundOutClaimed_ : auxOutClaimed_[port];
}

bool SWIOContraptionPool::IsInputPortLive(int port) const {
    if (!IsInputPortInUse(port)) return false;
    // The claim tested above makes the pointer valid. The cast gives both branches one type, as
    // the context knows processors as pipes.
    const MGDynSigPipe* p = port == 0 ? static_cast<const MGDynSigPipe*>(soundIn_.get()) : auxIn_[port].get();
    const MGDynSigContext* c = p->GetContext();
    return c && c->IsScheduled(p);
}

bool SWIOContraptionPool::GetInputPortBuffers(int port, MGSignal*& left, MGSignal*& right) const {
    // A claimed input outside the schedule gives no buffers, although its pair is still stored.
    if (!IsInputPortLive(port)) {
        left = right = nullptr;
        return false;
    }
    left = inputBuffers_[port].left;
    right = inputBuffers_[port].right;
    return true;
}

bool SWIOContraptionPool::GetOutputPortBuffers(int port, const MGSignal*& left, const MGSignal*& right) const {
    left = right = nullptr;
    if (!IsOutputPortInUse(port)) return false;
    const SWAuxOut* out = port == 0 ? soundOut_.get() : auxOut_[port].get();
    if (out->PortBuffers(left, right)) return true;
    // Whatever PortBuffers left in the two pointers is dropped, so false always comes with two
    // nulls.
    left = right = nullptr;
    return false;
}

SWSoundIn* SWIOContraptionPool::GetSoundIn() const { return soundInClaimed_ ? soundIn_.get() : nullptr; }

SWSoundOut* SWIOContraptionPool::GetSoundOut() const { return soundOutClaimed_ ? soundOut_.get() : nullptr; }

void SWIOContraptionPool::SetFileThread(SWFileThread* thread) {
    if (thread == fileThread_) return;
    fileThread_ = thread;
    auto move = [thread](SWFileClient* client) {
        if (!client) return;
        if (thread)
            thread->Attach(*client);
        else
            client->DetachFromFileThread();
    };
    // Both processors are moved even while unclaimed, because a later claim attaches only those it
    // makes.
    move(soundIn_.get());
    move(soundOut_.get());
}
