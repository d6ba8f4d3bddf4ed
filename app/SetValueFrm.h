#pragma once
// The Set Value dialog. For now an empty window of its name, made at
// program entry like every dialog; its controls come with its own work.
#include "platform/forms/Forms.h"

class TSetValueForm : public TForm {
public:
    explicit TSetValueForm(TComponent* owner);
    ~TSetValueForm() override;
};

extern TSetValueForm* SetValueForm;
