#pragma once
// The document's questions, answered for the benchmarks: nothing to save, no file chosen.
#include <optional>
#include <string>
#include <vector>

#include "core/document/SWDocumentDialogs.h"

namespace benchkit {

class Dialogs : public SWDocumentDialogs {
public:
    bool AskSaveChanges(bool& cancel) override {
        cancel = false;
        return false;
    }
    bool ConfirmRevert() override { return false; }
    std::optional<std::string> AskOpenFileName() override { return std::nullopt; }
    std::optional<std::string> AskSaveFileName() override { return std::nullopt; }
    void ReportUnknownContraptions(const std::vector<std::string>&) override {}
};

}  // namespace benchkit
