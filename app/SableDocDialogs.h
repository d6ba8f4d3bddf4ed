#pragma once
// The questions the document asks the user: save the changes, revert, which
// file to open or save under (message boxes and file dialogs through their
// seams), and the report of contraption types this program does not have.
#include <string>

#include "core/document/SWDocumentDialogs.h"

class SableDocDialogs : public SWDocumentDialogs {
public:
    static constexpr const char* kCaption = "Sablewire";
    static constexpr const char* kSaveChangesText =
        "The current document has been modified.\n\nDo you want to save the changes?";
    static constexpr const char* kRevertText =
        "Reverting the document will discard all changes since the last save operation\n\n"
        "Are you sure you want to revert?";
    static constexpr const char* kOpenFilter = "Sablewire document (*.swh)|*.swh|All files (*.*)|*.*";
    static constexpr const char* kSaveFilter = "Sablewire document (*.swh)|*.swh|All documents (*.*)|*.*";

    bool AskSaveChanges(bool& cancel) override;
    bool ConfirmRevert() override;
    std::optional<std::string> AskOpenFileName() override;
    std::optional<std::string> AskSaveFileName() override;
    void ReportUnknownContraptions(const std::vector<std::string>& typeNames) override;

private:
    // What the save dialog last held: an untitled document is offered it again.
    std::string saveFileName_;
};
