/*
 * Hands out the clipboard in use through one process-wide pointer, and an in-memory clipboard
 * while that pointer is null. The pointer doesn't own its service, so an installed one must
 * outlive its use.
 */
#include "platform/seams/clipboard.h"

#include <atomic>

namespace plat {
namespace {
MemoryClipboard& memoryDefault() {
    static MemoryClipboard c;
    return c;
}
std::atomic<ClipboardService*> g_service{nullptr};
}  // namespace

ClipboardService& Clipboard() {
    ClipboardService* s = g_service.load(std::memory_order_acquire);
    return s ? *s : memoryDefault();
}

void InstallClipboard(ClipboardService* service) { g_service.store(service, std::memory_order_release); }

bool MemoryClipboard::HasText() {
    std::lock_guard<std::mutex> g(m_);
    return has_;
}

std::string MemoryClipboard::GetText() {
    std::lock_guard<std::mutex> g(m_);
    return text_;
}

void MemoryClipboard::SetText(const std::string& text) {
    std::lock_guard<std::mutex> g(m_);
    text_ = text;
    has_ = true;
}

void MemoryClipboard::Clear() {
    std::lock_guard<std::mutex> g(m_);
    text_.clear();
    has_ = false;
}

// The raw pointer is kept rather than Clipboard(), so a null comes back as null; nested scopes
// must end in reverse order.
ScopedClipboard::ScopedClipboard(ClipboardService& s) : previous_(g_service.load()) { InstallClipboard(&s); }
ScopedClipboard::~ScopedClipboard() { InstallClipboard(previous_); }

}  // namespace plat
