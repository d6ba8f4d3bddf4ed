/*
 * Links contraption editors with the pane that hosts them and with the owner that must hear when
 * they close. Requests go to the installed host, or to a recording one while none is installed. A
 * FakeEditorWindow tells its owner its position on closing and is counted from construction to
 * destruction, so tests can check both.
 */
#include "platform/seams/editors.h"

#include <atomic>
#include <utility>

namespace plat {
namespace {
RecordingEditorHost& recordingDefault() {
    static RecordingEditorHost h;
    return h;
}
std::atomic<EditorHost*> g_host{nullptr};
std::atomic<int> g_liveFakes{0};
}  // namespace

void EditorWindow::NotifyClosed(int top, int left) {
    // The owner is cleared before the call, so the second call, from the destructor after Close,
    // finds null and reports nothing.
    if (EditorOwner* owner = std::exchange(owner_, nullptr)) owner->EditorClosed(*this, top, left);
}

EditorHost& Editors() {
    EditorHost* h = g_host.load(std::memory_order_acquire);
    return h ? *h : recordingDefault();
}

void InstallEditorHost(EditorHost* host) { g_host.store(host, std::memory_order_release); }

ScopedEditorHost::ScopedEditorHost(EditorHost& host) : previous_(g_host.load()) { InstallEditorHost(&host); }
ScopedEditorHost::~ScopedEditorHost() { InstallEditorHost(previous_); }

// Callers hold m_ already; locking here would deadlock. The newest placement wins: placed as "A"
// and then as "B", an editor gives "B".
std::string RecordingEditorHost::captionOf(const EditorWindow& editor) const {
    for (auto it = placed_.rbegin(); it != placed_.rend(); ++it)
        if (it->first == &editor) return it->second;
    return "?";
}

void RecordingEditorHost::Place(EditorWindow& editor, const std::string& caption) {
    std::lock_guard<std::mutex> g(m_);
    placed_.emplace_back(&editor, caption);
    requests_.push_back("place " + caption);
}

void RecordingEditorHost::BringToFront(EditorWindow& editor) {
    std::lock_guard<std::mutex> g(m_);
    requests_.push_back("front " + captionOf(editor));
}

void RecordingEditorHost::ScrollIntoView(EditorWindow& editor) {
    std::lock_guard<std::mutex> g(m_);
    requests_.push_back("scroll " + captionOf(editor));
}

std::vector<std::string> RecordingEditorHost::requests() const {
    std::lock_guard<std::mutex> g(m_);
    return requests_;
}

void RecordingEditorHost::clear() {
    std::lock_guard<std::mutex> g(m_);
    placed_.clear();
    requests_.clear();
}

FakeEditorWindow::FakeEditorWindow() { g_liveFakes.fetch_add(1); }

FakeEditorWindow::~FakeEditorWindow() {
    int top, left;
    // Must precede NotifyClosed: an editor that was never moved asks its owner for the position,
    // and NotifyClosed lets go of the owner.
    GetPosition(top, left);
    NotifyClosed(top, left);
    g_liveFakes.fetch_sub(1);
}

void FakeEditorWindow::PropertyChanged(MGProperty& property, bool now) {
    if (!now) {
        std::lock_guard<std::mutex> g(m_);
        ++deferred_;
        return;
    }
    ++immediateChanges;
    changed.push_back(&property);
}

void FakeEditorWindow::RefreshAll() { ++refreshes; }

void FakeEditorWindow::GetPosition(int& top, int& left) const {
    // A flag, not a test for zero, so MoveTo(0, 0) also overrides the stored position.
    if (!moved_ && GetOwner()) {
        GetOwner()->StoredPosition(top, left);
        return;
    }
    top = top_;
    left = left_;
}

void FakeEditorWindow::Close() {
    int top, left;
    GetPosition(top, left);
    NotifyClosed(top, left);
    // Must come last, as the default Destroy deletes this object.
    Destroy();
}

void FakeEditorWindow::MoveTo(int top, int left) {
    top_ = top;
    left_ = left;
    moved_ = true;
}

int FakeEditorWindow::DeferredChanges() const {
    std::lock_guard<std::mutex> g(m_);
    return deferred_;
}

int FakeEditorWindow::LiveCount() { return g_liveFakes.load(); }

}  // namespace plat
