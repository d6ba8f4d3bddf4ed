/*
 * Runs the document commands through Read, Write, Clear and the dialogs, keeping path_ and
 * modified_ in step with the outcome. New, Open, OpenPath and CanClose pass SaveChangesFirst
 * before anything else, and reading goes through ReadAndAdopt.
 */
#include "core/document/KWDocument.h"

std::string KWDocument::GetTitle() const {
    if (path_.empty()) return {};
    const std::size_t slash = path_.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path_ : path_.substr(slash + 1);
    // Only the last extension goes, and dots in folder names are already cut off:
    // "/a.b/song.old.swh" gives "song.old".
    const std::size_t dot = name.rfind('.');
    if (dot != std::string::npos) name.erase(dot);
    return name;
}

void KWDocument::GetCommandStates(bool& canSave, bool& canRevert) const {
    canSave = IsModified() || IsUntitled();
    canRevert = IsModified() && !IsUntitled();
}

bool KWDocument::SaveChangesFirst() {
    if (!IsModified()) return true;
    bool cancel = false;
    const bool save = dialogs_->AskSaveChanges(cancel);
    if (cancel) return false;
    // A failed or cancelled save also stops the command, so the changes are not discarded.
    return save ? Save() : true;
}

void KWDocument::Adopt(const std::string& path) {
    path_ = path;
    modified_ = false;
}

bool KWDocument::New() {
    if (!SaveChangesFirst()) return false;
    Clear();
    Adopt({});
    return true;
}

bool KWDocument::ReadAndAdopt(const std::string& path) {
    bool changed = false;
    if (Read(path, changed)) {
        Adopt(path);
        return true;
    }
    // Nothing was touched, so the present document keeps its path and modified state.
    if (!changed) return false;
    // Cleared and partly read: untitled, so that a save never silently
    // replaces the file it came from.
    Adopt({});
    return true;
}

bool KWDocument::Open() {
    if (!SaveChangesFirst()) return false;
    const auto name = dialogs_->AskOpenFileName();
    if (!name || name->empty()) return true;
    return ReadAndAdopt(*name);
}

bool KWDocument::OpenPath(const std::string& path) {
    if (!SaveChangesFirst()) return false;
    return ReadAndAdopt(path);
}

bool KWDocument::Save() {
    if (IsUntitled()) return SaveAs();
    if (!Write(path_)) return false;
    modified_ = false;
    return true;
}

bool KWDocument::SaveAs() {
    const auto name = dialogs_->AskSaveFileName();
    // The new path is adopted only after writing succeeds; a failure keeps the old path and the
    // modified mark.
    if (!name || name->empty() || !Write(*name)) return false;
    Adopt(*name);
    return true;
}

bool KWDocument::Revert() {
    if (IsUntitled() || !dialogs_->ConfirmRevert()) return false;
    return ReadAndAdopt(path_);
}

bool KWDocument::CanClose() { return SaveChangesFirst(); }
