#include "app/ExportAsWaveFrm.h"

TExportAsWaveForm* ExportAsWaveForm = nullptr;

TExportAsWaveForm::TExportAsWaveForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("ExportAsWaveForm");
    SetCaption("Export as Wave File");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    EndLoading();
    ExportAsWaveForm = this;
    DoCreate();
}

TExportAsWaveForm::~TExportAsWaveForm() {
    if (ExportAsWaveForm == this) ExportAsWaveForm = nullptr;
}
