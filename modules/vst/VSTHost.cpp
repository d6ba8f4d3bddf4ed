/*
 * Answers plug-ins' calls to the host and routes automation to the processor attached to the
 * calling record. Attach and Detach edit a linked list under a mutex, while Find and ForEach walk
 * it through atomics alone. A processor must be attached before its automation is heard, and until
 * then the callback finds nothing and answers 0. What Automated notes is applied later by
 * ApplyPendingAutomation, run from a timer or a posted task.
 */
#include "modules/vst/VSTHost.h"

#include <atomic>
#include <mutex>

#include "modules/vst/VSTSignalProcessor.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/seams/posting.h"

namespace {

// One attached record. Nodes are never freed, so a reader on any thread can
// walk the list without a lock; a node whose record is gone is reused.
struct Node {
    std::atomic<const VstEffectRecord*> effect{nullptr};
    std::atomic<VSTSignalProcessor*> processor{nullptr};
    Node* next = nullptr;
};

std::atomic<Node*> g_head{nullptr};
std::mutex g_writers;  // Attach and Detach (user-interface thread)
std::atomic<int32_t> g_currentUniqueId{0};

constexpr int32_t kHostVersion = 2;

}  // namespace

intptr_t VSTAudioMasterCallback(VstEffectRecord* effect, int32_t opcode, int32_t index, intptr_t, void*, float opt) {
    switch (opcode) {
        case hostAutomate:
            if (VSTSignalProcessor* p = vsthost::Find(effect)) p->Automated(index, opt);
            return 0;
        case hostVersion: return kHostVersion;
        case hostCurrentId: return vsthost::CurrentUniqueId();
        case hostPinConnected: return 1;
        default: return 0;
    }
}

namespace vsthost {

void Attach(VstEffectRecord* effect, VSTSignalProcessor* processor) {
    if (!effect) return;
    std::lock_guard<std::mutex> lock(g_writers);
    Node* free = nullptr;
    // Reuses the first node without a record, so the list grows only to the largest number of
    // records attached at once.
    for (Node* n = g_head.load(std::memory_order_acquire); n; n = n->next)
        if (!n->effect.load(std::memory_order_relaxed)) {
            free = n;
            break;
        }
    if (!free) {
        free = new Node;  // lives for the whole run
        // Relaxed is enough here: the head changes only under g_writers, which is held.
        free->next = g_head.load(std::memory_order_relaxed);
        // The node goes public with a null effect, which readers skip until the stores below fill
        // it.
        g_head.store(free, std::memory_order_release);
    }
    // The processor goes in before the effect: a reader that sees the record through its acquire
    // load then sees this processor too.
    free->processor.store(processor, std::memory_order_relaxed);
    free->effect.store(effect, std::memory_order_release);
}

void Detach(VstEffectRecord* effect) {
    if (!effect) return;
    std::lock_guard<std::mutex> lock(g_writers);
    // Runs on past a match, since Attach does not check whether a record is already in the list.
    for (Node* n = g_head.load(std::memory_order_acquire); n; n = n->next)
        if (n->effect.load(std::memory_order_relaxed) == effect) {
            n->effect.store(nullptr, std::memory_order_release);
            n->processor.store(nullptr, std::memory_order_release);
        }
}

VSTSignalProcessor* Find(const VstEffectRecord* effect) noexcept {
    if (!effect) return nullptr;
    for (Node* n = g_head.load(std::memory_order_acquire); n; n = n->next)
        if (n->effect.load(std::memory_order_acquire) == effect) return n->processor.load(std::memory_order_acquire);
    return nullptr;
}

// g_writers is not held while fn runs, so fn may itself attach or detach without a deadlock.
void ForEach(const std::function<void(VSTSignalProcessor&)>& fn) {
    for (Node* n = g_head.load(std::memory_order_acquire); n; n = n->next)
        if (n->effect.load(std::memory_order_acquire))
            if (VSTSignalProcessor* p = n->processor.load(std::memory_order_acquire)) fn(*p);
}

void SetCurrentUniqueId(int32_t id) noexcept { g_currentUniqueId.store(id, std::memory_order_relaxed); }
int32_t CurrentUniqueId() noexcept { return g_currentUniqueId.load(std::memory_order_relaxed); }

void ApplyPendingAutomation() {
    ForEach([](VSTSignalProcessor& p) { p.ApplyAutomation(); });
}

void ApplyAutomationSoon() {
    plat::Posting().RunOnUiThread([] { ApplyPendingAutomation(); });
}

void StartAutomationTimer() {
    // Never destroyed: it must not outlive the application object's teardown
    // in a static destructor.
    static TTimer* timer = nullptr;
    // Without an Application the timer stays null, so a later call can still start it.
    if (timer || !Application) return;
    timer = new TTimer(nullptr);
    timer->SetInterval(50);
    timer->OnTimer = [](TObject*) { ApplyPendingAutomation(); };
}

}  // namespace vsthost

const char* TrimVSTString(char* buffer, int length) {
    if (length < 0) length = 0;
    // Ends the text even if the plug-in wrote no terminator; both loops below rely on it. With
    // length 8, "  Gain  " becomes "Gain", and a text of blanks becomes "".
    buffer[length] = '\0';
    char* start = buffer;
    while (*start == ' ') ++start;
    char* end = start + std::char_traits<char>::length(start);
    while (end > start && end[-1] == ' ') --end;
    *end = '\0';
    // Points into the caller's buffer, often past its first character, so it is valid only as long
    // as that buffer.
    return start;
}
