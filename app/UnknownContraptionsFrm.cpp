#include "app/UnknownContraptionsFrm.h"

TUnknownContraptionsForm* UnknownContraptionsForm = nullptr;

TUnknownContraptionsForm::TUnknownContraptionsForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("UnknownContraptionsForm");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    EndLoading();
    UnknownContraptionsForm = this;
    DoCreate();
}

TUnknownContraptionsForm::~TUnknownContraptionsForm() {
    if (UnknownContraptionsForm == this) UnknownContraptionsForm = nullptr;
}

void TUnknownContraptionsForm::Execute(const std::vector<std::string>&) { ShowModal(); }
