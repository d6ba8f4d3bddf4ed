/*
 * Puts contraption editors into a scroll box and passes requests about them on to the form or the
 * pane. An editor window that is not a TContraptionForm is silently ignored, since AsEditor gives
 * null for it.
 */
#include "app/PropertiesPaneHost.h"

#include "app/ContraptionForm.h"
#include "platform/forms/ScrollBox.h"

namespace {
// Only contraption editors live in the pane.
TContraptionForm* AsEditor(plat::EditorWindow& e) { return dynamic_cast<TContraptionForm*>(&e); }
}  // namespace

void SWPropertiesPaneHost::Place(plat::EditorWindow& editor, const std::string& caption) {
    TContraptionForm* form = AsEditor(editor);
    if (!form) return;
    form->SetCaption(caption);
    form->SetParent(&pane_);
    form->Show();
}

void SWPropertiesPaneHost::BringToFront(plat::EditorWindow& editor) {
    if (TContraptionForm* form = AsEditor(editor)) form->BringToFront();
}

void SWPropertiesPaneHost::ScrollIntoView(plat::EditorWindow& editor) {
    if (TContraptionForm* form = AsEditor(editor)) pane_.ScrollInView(form);
}

// Pair each call with EndBatch, or the pane stays held.
void SWPropertiesPaneHost::BeginBatch() { pane_.BeginUpdate(); }

void SWPropertiesPaneHost::EndBatch() { pane_.EndUpdate(); }
