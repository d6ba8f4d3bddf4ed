/*
 * Routes help requests to the installed viewer, or to a recorder while none is installed. The
 * recorder keeps both kinds of request in one list of numbers, in the order they came.
 */
#include "platform/seams/help.h"

#include <atomic>

namespace plat {
namespace {
RecordingHelp& recordingDefault() {
    static RecordingHelp h;
    return h;
}
std::atomic<HelpService*> g_service{nullptr};
}  // namespace

HelpService& Help() {
    HelpService* s = g_service.load(std::memory_order_acquire);
    return s ? *s : recordingDefault();
}

void InstallHelp(HelpService* service) { g_service.store(service, std::memory_order_release); }

void RecordingHelp::ShowContents() {
    std::lock_guard<std::mutex> g(m_);
    // Shares the list with context numbers, so a context of -1 would look the same.
    requests_.push_back(kContents);
}

void RecordingHelp::ShowContext(int context) {
    std::lock_guard<std::mutex> g(m_);
    requests_.push_back(context);
}

std::vector<int> RecordingHelp::requests() {
    std::lock_guard<std::mutex> g(m_);
    return requests_;
}

ScopedHelp::ScopedHelp(HelpService& s) : previous_(g_service.load()) { InstallHelp(&s); }
ScopedHelp::~ScopedHelp() { InstallHelp(previous_); }

}  // namespace plat
