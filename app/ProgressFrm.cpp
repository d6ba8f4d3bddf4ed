#include "app/ProgressFrm.h"

TProgressForm* ProgressForm = nullptr;

TProgressForm::TProgressForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("ProgressForm");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    EndLoading();
    ProgressForm = this;
    DoCreate();
}

TProgressForm::~TProgressForm() {
    if (ProgressForm == this) ProgressForm = nullptr;
}
