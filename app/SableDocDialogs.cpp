/*
 * Puts the document's questions to the user in modal message boxes and file dialogs and returns
 * plain answers: a bool, or a file name that is nullopt when the user backs out. An accepted name
 * updates the last document folder, which later file dialogs can start from; the save dialog also
 * remembers its own last name.
 */
#include "app/SableDocDialogs.h"

#include "app/SoundFilePaths.h"
#include "app/UnknownContraptionsFrm.h"
#include "core/document/SWDocument.h"
#include "platform/forms/MouseUpFilter.h"
#include "platform/seams/file_dialogs.h"
#include "platform/seams/messages.h"

bool SableDocDialogs::AskSaveChanges(bool& cancel) {
    const plat::MsgResult r =
        plat::Messages().Show(kCaption, kSaveChangesText, plat::MsgButtons::YesNoCancel, plat::MsgIcon::Question);
    // No and Cancel both return false, so the caller must test cancel before dropping the changes.
    cancel = r == plat::MsgResult::Cancel;
    return r == plat::MsgResult::Yes;
}

bool SableDocDialogs::ConfirmRevert() {
    return plat::Messages().Show(kCaption, kRevertText, plat::MsgButtons::YesNo, plat::MsgIcon::Question) ==
           plat::MsgResult::Yes;
}

std::optional<std::string> SableDocDialogs::AskOpenFileName() {
    plat::FileDialogRequest r;
    r.kind = plat::FileDialogKind::Open;
    r.title = "Open";
    r.filter = kOpenFilter;
    r.defaultExt = "swh";
    r.initialDir = GetLastDocumentDir();
    r.options = plat::ofOverwritePrompt | plat::ofFileMustExist | plat::ofPathMustExist;
    const plat::FileDialogResult answer = plat::FileDialogs().Run(r);
    plat::DiscardPendingMouseUp();
    if (!answer.ok || answer.fileName.empty()) return std::nullopt;
    SetLastDocumentDir(answer.fileName);
    return answer.fileName;
}

std::optional<std::string> SableDocDialogs::AskSaveFileName() {
    // A document with a path replaces the remembered name; an untitled one, or none at all, leaves
    // it.
    if (SWDocument* doc = SWDocument::Instance(); doc && !doc->IsUntitled()) saveFileName_ = doc->GetPath();
    plat::FileDialogRequest r;
    r.kind = plat::FileDialogKind::Save;
    r.title = "Save";
    r.filter = kSaveFilter;
    r.defaultExt = "swh";
    r.fileName = saveFileName_;
    // The folder is given only when there is no name to start from.
    if (saveFileName_.empty()) r.initialDir = GetLastDocumentDir();
    r.options = plat::ofOverwritePrompt | plat::ofPathMustExist;
    const plat::FileDialogResult answer = plat::FileDialogs().Run(r);
    if (!answer.ok || answer.fileName.empty()) return std::nullopt;
    plat::DiscardPendingMouseUp();
    saveFileName_ = answer.fileName;
    SetLastDocumentDir(answer.fileName);
    return answer.fileName;
}

void SableDocDialogs::ReportUnknownContraptions(const std::vector<std::string>& typeNames) {
    // The form may not exist; then nothing is shown.
    if (UnknownContraptionsForm) UnknownContraptionsForm->Execute(typeNames);
}
