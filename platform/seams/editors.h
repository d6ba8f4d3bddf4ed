#pragma once
// Contraption editors as the core sees them. The core never holds a widget: a
// contraption's layout record gets its editor from the contraption's maker as
// an EditorWindow, and places it through the EditorHost that the windows
// install at start-up (the properties pane). Tests install a RecordingEditorHost
// and make FakeEditorWindow editors.
#include <mutex>
#include <string>
#include <vector>

class MGProperty;  // only passed through; the seam never looks inside

namespace plat {

class EditorWindow;

// Who hears that an editor goes away: the contraption's layout record.
class EditorOwner {
public:
    // The editor is closing (by the user, or because it is being destroyed);
    // top and left are its last position in the properties pane's virtual area.
    virtual void EditorClosed(EditorWindow& editor, int top, int left) = 0;
    // Where the editor was last placed, for it to restore when it is shown.
    virtual void StoredPosition(int& top, int& left) const = 0;

protected:
    ~EditorOwner() = default;
};

// One open contraption editor.
class EditorWindow {
public:
    virtual ~EditorWindow() = default;

    // A property changed outside the editor. With now true (user-interface
    // thread) the control is refreshed at once; with now false (MIDI thread)
    // the editor only marks the control as pending: no window, no lock, no
    // allocation.
    virtual void PropertyChanged(MGProperty& property, bool now) = 0;
    // Refresh every control (user-interface thread).
    virtual void RefreshAll() = 0;
    // The editor's current position in the properties pane's virtual area.
    virtual void GetPosition(int& top, int& left) const = 0;
    // Ends the editor; the default deletes it. The owner has already been
    // detached when the layout record calls this.
    virtual void Destroy() { delete this; }

    void SetOwner(EditorOwner* owner) { owner_ = owner; }
    EditorOwner* GetOwner() const { return owner_; }

protected:
    // The editor is closing: its owner forgets it, and once this returns no
    // deferred notification reaches it. A concrete editor calls this when it
    // is closed, before it is deleted (the MIDI thread may be calling
    // PropertyChanged until then, so the object must still be whole), and
    // again first in its destructor, where it does nothing when the owner has
    // been told already or has let go of the editor itself.
    void NotifyClosed(int top, int left);

private:
    EditorOwner* owner_ = nullptr;
};

// The properties pane, where editors live.
class EditorHost {
public:
    virtual ~EditorHost() = default;
    // Makes the pane the editor's parent, sets its caption and shows it.
    virtual void Place(EditorWindow& editor, const std::string& caption) = 0;
    virtual void BringToFront(EditorWindow& editor) = 0;
    virtual void ScrollIntoView(EditorWindow& editor) = 0;
    // Many editors come or go one after another (those a document or a paste
    // brings open, those of a patch that is cleared or closed). The host may
    // put off work of its own until EndBatch, as long as it then shows what
    // taking them one by one would have. Nestable.
    virtual void BeginBatch() {}
    virtual void EndBatch() {}
};

// The host in use; never null (a RecordingEditorHost until one is installed).
EditorHost& Editors();
void InstallEditorHost(EditorHost* host);

// Records every request as text: "place <caption>", "front <caption>",
// "scroll <caption>" (the caption given when the editor was placed).
class RecordingEditorHost : public EditorHost {
public:
    void Place(EditorWindow& editor, const std::string& caption) override;
    void BringToFront(EditorWindow& editor) override;
    void ScrollIntoView(EditorWindow& editor) override;
    std::vector<std::string> requests() const;
    void clear();

private:
    std::string captionOf(const EditorWindow& editor) const;

    mutable std::mutex m_;
    std::vector<std::pair<const EditorWindow*, std::string>> placed_;
    std::vector<std::string> requests_;
};

// The editors that come or go while it lives do so as one batch, for the host
// in use when it was made.
class EditorBatch {
public:
    EditorBatch() : host_(Editors()) { host_.BeginBatch(); }
    ~EditorBatch() { host_.EndBatch(); }
    EditorBatch(const EditorBatch&) = delete;
    EditorBatch& operator=(const EditorBatch&) = delete;

private:
    EditorHost& host_;
};

class ScopedEditorHost {
public:
    explicit ScopedEditorHost(EditorHost& host);
    ~ScopedEditorHost();
    ScopedEditorHost(const ScopedEditorHost&) = delete;
    ScopedEditorHost& operator=(const ScopedEditorHost&) = delete;

private:
    EditorHost* previous_;
};

// An editor without a window, for tests: it counts what reaches it and
// reports its position (settable) when it closes. Counters are read on the
// test thread after the fact; the deferred count may be bumped from another.
class FakeEditorWindow : public EditorWindow {
public:
    FakeEditorWindow();
    ~FakeEditorWindow() override;

    void PropertyChanged(MGProperty& property, bool now) override;
    void RefreshAll() override;
    // Where it was last moved to; until then where its owner last placed it
    // (as a real editor restores its position when it is shown).
    void GetPosition(int& top, int& left) const override;

    // The user closes the editor: it tells its owner and deletes itself.
    void Close();
    void MoveTo(int top, int left);

    int refreshes = 0;
    int immediateChanges = 0;
    std::vector<const MGProperty*> changed;  // the immediate ones, in order
    // Deferred changes may come from the MIDI thread.
    int DeferredChanges() const;
    // Live fakes, so tests can see an editor was destroyed.
    static int LiveCount();

private:
    mutable std::mutex m_;
    int deferred_ = 0;
    int top_ = 0;
    int left_ = 0;
    bool moved_ = false;
};

}  // namespace plat
