#pragma once
// The dialog that lists unavailable contraption types. For now an empty window of its name, made at
// program entry like every dialog; its controls come with its own work.
#include <string>
#include <vector>

#include "platform/forms/Forms.h"

class TUnknownContraptionsForm : public TForm {
public:
    explicit TUnknownContraptionsForm(TComponent* owner);
    ~TUnknownContraptionsForm() override;

    // Shows the types a document named that this program does not have (one
    // entry per skipped line), modally.
    void Execute(const std::vector<std::string>& typeNames);
};

extern TUnknownContraptionsForm* UnknownContraptionsForm;
