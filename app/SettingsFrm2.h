#pragma once
// The settings dialog. For now an empty window of its name, made at
// program entry like every dialog; its controls come with its own work.
#include "platform/forms/Forms.h"

class TSettingsForm : public TForm {
public:
    explicit TSettingsForm(TComponent* owner);
    ~TSettingsForm() override;
};

extern TSettingsForm* SettingsForm;
