#pragma once
// The dialog that lists unavailable contraption types. For now an empty window of its name, made at
// program entry like every dialog; its controls come with its own work.
#include "platform/forms/Forms.h"

class TUnknownContraptionsForm : public TForm {
public:
    explicit TUnknownContraptionsForm(TComponent* owner);
    ~TUnknownContraptionsForm() override;
};

extern TUnknownContraptionsForm* UnknownContraptionsForm;
