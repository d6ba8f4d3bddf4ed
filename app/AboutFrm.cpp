#include "app/AboutFrm.h"

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("AboutForm");
    SetCaption("About Sablewire");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    EndLoading();
    AboutForm = this;
    DoCreate();
}

TAboutForm::~TAboutForm() {
    if (AboutForm == this) AboutForm = nullptr;
}
