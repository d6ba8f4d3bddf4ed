#pragma once
// The Export as Wave dialog. For now an empty window of its name, made at
// program entry like every dialog; its controls come with its own work.
#include "platform/forms/Forms.h"

class TExportAsWaveForm : public TForm {
public:
    explicit TExportAsWaveForm(TComponent* owner);
    ~TExportAsWaveForm() override;
};

extern TExportAsWaveForm* ExportAsWaveForm;
