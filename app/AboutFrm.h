#pragma once
// The About box. For now an empty window of its name, made at
// program entry like every dialog; its controls come with its own work.
#include "platform/forms/Forms.h"

class TAboutForm : public TForm {
public:
    explicit TAboutForm(TComponent* owner);
    ~TAboutForm() override;
};

extern TAboutForm* AboutForm;
