#pragma once
// The questions the document asks the user. For now they answer without
// asking (nothing in the windows changes the document yet, so nothing unsaved
// is at stake); the real boxes and file dialogs come with the document
// commands.
#include "core/document/SWDocumentDialogs.h"

class SableDocDialogs : public SWDocumentDialogs {
public:
    bool AskSaveChanges(bool& cancel) override;
    bool ConfirmRevert() override;
    std::optional<std::string> AskOpenFileName() override;
    std::optional<std::string> AskSaveFileName() override;
    void ReportUnknownContraptions(const std::vector<std::string>& typeNames) override;
};
