#pragma once
// Where contraption editors live: the editor host over a scroll box (the
// main window's properties pane). The main window makes one over its pane
// and installs it (plat::InstallEditorHost); a contraption's layout record
// then places, raises and scrolls to its editor through it.
#include "platform/seams/editors.h"

class TScrollBox;

class SWPropertiesPaneHost : public plat::EditorHost {
public:
    explicit SWPropertiesPaneHost(TScrollBox& pane) : pane_(pane) {}

    // Makes the pane the editor's parent, gives it the caption and shows it;
    // the editor then takes its stored place.
    void Place(plat::EditorWindow& editor, const std::string& caption) override;
    void BringToFront(plat::EditorWindow& editor) override;
    void ScrollIntoView(plat::EditorWindow& editor) override;
    // The pane holds its painting, range and scrolling meanwhile
    // (TScrollBox::BeginUpdate).
    void BeginBatch() override;
    void EndBatch() override;

    TScrollBox& Pane() const { return pane_; }

private:
    TScrollBox& pane_;
};
