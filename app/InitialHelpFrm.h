#pragma once
// The welcome window: offers the introduction in the help file, and can be
// told never to show again (the key "Don't Request Initial Help").
#include "platform/forms/Buttons.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Image.h"
#include "platform/forms/Memo.h"

class TInitialHelpForm : public TForm {
public:
    explicit TInitialHelpForm(TComponent* owner);
    ~TInitialHelpForm() override;

    TImage* Image1;
    TMemo* Memo1;
    TButton* Button1;
    TButton* Button2;
    TCheckBox* NoFutureCheckBox;

    void Button1Click(TObject* sender);
    void Button2Click(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void Memo1MouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
};

extern TInitialHelpForm* InitialHelpForm;

// The settings key whose existence keeps the welcome window away.
std::string InitialHelpKey();
// Shows the welcome window modally unless the key exists, and makes the key
// when the window's check box was checked.
void RequestInitialHelp();
