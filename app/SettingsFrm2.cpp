#include "app/SettingsFrm2.h"

TSettingsForm* SettingsForm = nullptr;

TSettingsForm::TSettingsForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("SettingsForm");
    SetCaption("Settings");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    EndLoading();
    SettingsForm = this;
    DoCreate();
}

TSettingsForm::~TSettingsForm() {
    if (SettingsForm == this) SettingsForm = nullptr;
}
