#pragma once
// The Parameter Modulation dialog. For now an empty window of its name, made at
// program entry like every dialog; its controls come with its own work.
#include "platform/forms/Forms.h"

class TConfigAutomationForm : public TForm {
public:
    explicit TConfigAutomationForm(TComponent* owner);
    ~TConfigAutomationForm() override;
};

extern TConfigAutomationForm* ConfigAutomationForm;
