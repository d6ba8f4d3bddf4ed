#pragma once
// A contraption's layout record: where its patcher box and its editor are, and
// its only road to the editor. The editor is made through the contraption's
// maker and placed through the editors seam; without an open editor every
// call that would reach it does nothing.
//
// User-interface thread, except NotifyPropertyChanged with now false, which
// the MIDI thread calls.
#include <istream>
#include <mutex>
#include <ostream>

#include "platform/seams/editors.h"

class MGProperty;
class SWContraption;

class TContraptionFormState final : public plat::EditorOwner {
public:
    explicit TContraptionFormState(SWContraption& contraption);
    // Ends an open editor.
    ~TContraptionFormState();
    TContraptionFormState(const TContraptionFormState&) = delete;
    TContraptionFormState& operator=(const TContraptionFormState&) = delete;

    int GetNodeX() const { return nodeX_; }
    int GetNodeY() const { return nodeY_; }
    void SetNodePosition(int x, int y) {
        nodeX_ = x;
        nodeY_ = y;
    }
    int GetEditorTop() const { return editorTop_; }
    int GetEditorLeft() const { return editorLeft_; }
    void SetEditorPosition(int top, int left) {
        editorTop_ = top;
        editorLeft_ = left;
    }

    // The open editor, or none.
    plat::EditorWindow* GetForm() const { return form_; }
    // Makes the editor when none is open and places it in the properties
    // pane; then brings it to the front and into view. A type without an
    // editor shows nothing.
    void ShowForm();
    // The editor went away: forget it; the document is modified.
    void FormClosed();

    void NotifyPropertyChanged(MGProperty& property, bool now);
    void RefreshForm();

    // The form-state block "{ x y T|F Z Z top left Z Z Z Z  }". An open
    // editor is asked for its position first.
    std::ostream& WriteToText(std::ostream& os);
    // Reads the block. A "T" only records that the editor is wanted: the
    // reader opens it with ShowRequestedForm once the graph locks are
    // released, so that audio never waits for a window.
    std::istream& ReadFromText(std::istream& is);
    bool IsFormRequested() const { return formRequested_; }
    void ShowRequestedForm();

    // plat::EditorOwner
    void EditorClosed(plat::EditorWindow& editor, int top, int left) override;
    void StoredPosition(int& top, int& left) const override;

private:
    int nodeX_ = 0;
    int nodeY_ = 0;
    SWContraption& contraption_;
    plat::EditorWindow* form_ = nullptr;
    int editorTop_ = 0;
    int editorLeft_ = 0;
    bool formRequested_ = false;
    // Held while form_ changes and while the MIDI thread notifies the editor,
    // so that an editor being closed is never notified. Taken last, after the
    // MIDI control server's lock.
    std::mutex formLock_;
};
