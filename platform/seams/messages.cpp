/*
 * Lets code ask a question without knowing who shows it: the installed service, or a scripted one
 * that answers at once without a window. A test queues its answers before the code under test
 * asks, then reads back the boxes shown.
 */
#include "platform/seams/messages.h"

#include <atomic>

namespace plat {
namespace {
ScriptedMessages& quietDefault() {
    static ScriptedMessages q;
    return q;
}
std::atomic<MessageService*> g_service{nullptr};
}  // namespace

MessageService& Messages() {
    MessageService* s = g_service.load(std::memory_order_acquire);
    return s ? *s : quietDefault();
}

// The release store pairs with the acquire load in Messages(), so a thread that sees the pointer
// also sees the service as it was built.
void InstallMessages(MessageService* service) { g_service.store(service, std::memory_order_release); }

MsgResult ScriptedMessages::Show(const std::string& caption, const std::string& text,
                                 MsgButtons buttons, MsgIcon icon) {
    std::lock_guard<std::mutex> g(m_);
    shown_.push_back({caption, text, buttons, icon});
    if (!answers_.empty()) {
        MsgResult r = answers_.front();
        answers_.pop_front();
        return r;
    }
    return (buttons == MsgButtons::YesNo || buttons == MsgButtons::YesNoCancel) ? MsgResult::Yes
                                                                               : MsgResult::Ok;
}

void ScriptedMessages::Answer(MsgResult r) {
    std::lock_guard<std::mutex> g(m_);
    answers_.push_back(r);
}

std::vector<ScriptedMessages::Shown> ScriptedMessages::shown() const {
    std::lock_guard<std::mutex> g(m_);
    return shown_;
}

// Drops unused answers too, so the next box gets the default answer again.
void ScriptedMessages::clear() {
    std::lock_guard<std::mutex> g(m_);
    shown_.clear();
    answers_.clear();
}

ScopedMessages::ScopedMessages(MessageService& s) : previous_(g_service.load()) { InstallMessages(&s); }
ScopedMessages::~ScopedMessages() { InstallMessages(previous_); }

}  // namespace plat
