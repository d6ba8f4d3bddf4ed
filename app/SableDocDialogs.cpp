#include "app/SableDocDialogs.h"

bool SableDocDialogs::AskSaveChanges(bool& cancel) {
    cancel = false;
    return false;
}

bool SableDocDialogs::ConfirmRevert() { return false; }

std::optional<std::string> SableDocDialogs::AskOpenFileName() { return std::nullopt; }

std::optional<std::string> SableDocDialogs::AskSaveFileName() { return std::nullopt; }

void SableDocDialogs::ReportUnknownContraptions(const std::vector<std::string>&) {}
