#pragma once
// The About box: the program's icon, its name and version and the notices.
#include "platform/forms/Forms.h"

class TButton;
class TImage;
class TMemo;

class TAboutForm : public TForm {
public:
    explicit TAboutForm(TComponent* owner);
    ~TAboutForm() override;

    TImage* IconImage;
    TMemo* Memo1;
    TButton* Button1;
};

extern TAboutForm* AboutForm;
