#pragma once
// The preset menu of the contraption editors. For now an empty window of its name, made at
// program entry like every dialog; its controls come with its own work.
#include "platform/forms/Forms.h"

class TPresetMenuForm : public TForm {
public:
    explicit TPresetMenuForm(TComponent* owner);
    ~TPresetMenuForm() override;
};

extern TPresetMenuForm* PresetMenuForm;
