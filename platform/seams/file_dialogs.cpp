/*
 * Passes dialog requests to the installed service, or to a scripted one that stands in, and turns
 * filter strings into name filters. The scripted one logs each request and uses up its queued
 * answers in order, so a test must queue them before the dialog is run.
 */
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
    // A default result has ok false, which reads as a cancelled dialog.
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

namespace {
// Patterns separated by ';' or blanks, joined by one blank; "*.*" becomes "*"
// (so that names without a dot are listed).
std::string PatternList(const std::string& src) {
    std::string out, one;
    // Ends one pattern; an empty one adds nothing, so "*.a; *.b" gives "*.a *.b" despite the
    // double separator.
    auto flush = [&] {
        if (one == "*.*") one = "*";
        if (!one.empty()) out += (out.empty() ? "" : " ") + one;
        one.clear();
    };
    for (char c : src) {
        if (c == ';' || c == ' ') flush();
        else one += c;
    }
    flush();
    return out;
}
}  // namespace

std::vector<std::string> FilterToNameFilters(const std::string& filter) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    // With <= a closing empty part is kept: "Any|" gives "Any" and "", which ends up as "Any (*)".
    while (start <= filter.size()) {
        std::size_t bar = filter.find('|', start);
        if (bar == std::string::npos) bar = filter.size();
        parts.push_back(filter.substr(start, bar - start));
        start = bar + 1;
    }
    std::vector<std::string> out;
    // A last description without a pattern has no partner and is dropped; an empty filter gives an
    // empty list.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string patterns = PatternList(parts[i + 1]);
        if (patterns.empty()) patterns = "*";
        // A description that already ends with its patterns shows them once.
        std::string name = parts[i];
        const std::size_t open = name.rfind('(');
        // For "Patches (*.swh)" open is 8 and the size 15, so the 5 characters from 9 on are
        // compared, "*.swh". On a match the name is cut to "Patches" and the patterns are added
        // back below in their normal form.
        if (!name.empty() && name.back() == ')' && open != std::string::npos &&
            PatternList(name.substr(open + 1, name.size() - open - 2)) == patterns) {
            name.erase(open);
            while (!name.empty() && name.back() == ' ') name.pop_back();
        }
        out.push_back(name + " (" + patterns + ")");
    }
    return out;
}

}  // namespace plat
