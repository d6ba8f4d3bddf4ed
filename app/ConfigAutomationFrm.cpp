#include "app/ConfigAutomationFrm.h"

TConfigAutomationForm* ConfigAutomationForm = nullptr;

TConfigAutomationForm::TConfigAutomationForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("ConfigAutomationForm");
    SetCaption("Parameter Modulation");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    EndLoading();
    ConfigAutomationForm = this;
    DoCreate();
}

TConfigAutomationForm::~TConfigAutomationForm() {
    if (ConfigAutomationForm == this) ConfigAutomationForm = nullptr;
}
