#include "platform/seams/file_dialogs.h"

#include <atomic>

namespace plat {
namespace {
ScriptedFileDialogs& quietDefault() {
    static ScriptedFileDialogs d;
    return d;
}
std::atomic<FileDialogService*> g_service{nullptr};
}  // namespace

FileDialogService& FileDialogs() {
    FileDialogService* s = g_service.load(std::memory_order_acquire);
    return s ? *s : quietDefault();
}

void InstallFileDialogs(FileDialogService* service) { g_service.store(service, std::memory_order_release); }

FileDialogResult ScriptedFileDialogs::Run(const FileDialogRequest& request) {
    std::lock_guard<std::mutex> g(m_);
    requests_.push_back(request);
    if (answers_.empty()) return {};
    FileDialogResult r = answers_.front();
    answers_.pop_front();
    return r;
}

void ScriptedFileDialogs::Answer(const std::string& fileName, int filterIndex) {
    std::lock_guard<std::mutex> g(m_);
    answers_.push_back({true, fileName, filterIndex});
}

void ScriptedFileDialogs::Cancel() {
    std::lock_guard<std::mutex> g(m_);
    answers_.push_back({});
}

std::vector<FileDialogRequest> ScriptedFileDialogs::requests() const {
    std::lock_guard<std::mutex> g(m_);
    return requests_;
}

ScopedFileDialogs::ScopedFileDialogs(FileDialogService& s) : previous_(g_service.load()) { InstallFileDialogs(&s); }
ScopedFileDialogs::~ScopedFileDialogs() { InstallFileDialogs(previous_); }

std::vector<std::string> FilterToNameFilters(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= filter.size()) {
        std::size_t bar = filter.find('|', start);
        if (bar == std::string::npos) bar = filter.size();
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::string> out;
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns;
        std::size_t p = 0;
        const std::string& src = parts[i + 1];
        while (p <= src.size()) {
            std::size_t semi = src.find(';', p);
            if (semi == std::string::npos) semi = src.size();
            std::string one = src.substr(p, semi - p);
            while (!one.empty() && one.front() == ' ') one.erase(one.begin());
            while (!one.empty() && one.back() == ' ') one.pop_back();
            if (one == "*.*") one = "*";
            if (!one.empty()) patterns += (patterns.empty() ? "" : " ") + one;
            p = semi + 1;
        }
        out.push_back(parts[i] + " (" + (patterns.empty() ? "*" : patterns) + ")");
    }
    return out;
}

}  // namespace plat
