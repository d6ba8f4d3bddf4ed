#pragma once
// The progress window of Export as Wave. For now an empty window of its name, made at
// program entry like every dialog; its controls come with its own work.
#include "platform/forms/Forms.h"

class TProgressForm : public TForm {
public:
    explicit TProgressForm(TComponent* owner);
    ~TProgressForm() override;
};

extern TProgressForm* ProgressForm;
