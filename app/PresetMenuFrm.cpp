#include "app/PresetMenuFrm.h"

TPresetMenuForm* PresetMenuForm = nullptr;

TPresetMenuForm::TPresetMenuForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("PresetMenuForm");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    EndLoading();
    PresetMenuForm = this;
    DoCreate();
}

TPresetMenuForm::~TPresetMenuForm() {
    if (PresetMenuForm == this) PresetMenuForm = nullptr;
}
