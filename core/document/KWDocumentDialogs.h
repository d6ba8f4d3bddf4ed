#pragma once
// The questions the document flow asks; the windows answer them.
#include <optional>
#include <string>

class KWDocumentDialogs {
public:
    virtual ~KWDocumentDialogs() = default;
    // True to save the changes, false not to; cancel set when the user cancels.
    virtual bool AskSaveChanges(bool& cancel) = 0;
    // True to go on with the revert.
    virtual bool ConfirmRevert() = 0;
    // The chosen path, or none when the dialog was cancelled.
    virtual std::optional<std::string> AskOpenFileName() = 0;
    virtual std::optional<std::string> AskSaveFileName() = 0;
};
