#include "app/SetValueFrm.h"

TSetValueForm* SetValueForm = nullptr;

TSetValueForm::TSetValueForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("SetValueForm");
    SetCaption("Set Value");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    EndLoading();
    SetValueForm = this;
    DoCreate();
}

TSetValueForm::~TSetValueForm() {
    if (SetValueForm == this) SetValueForm = nullptr;
}
