#pragma once
// The splash window shown while the program comes up. It closes once its
// timer has run 2000 ms and the main window is up, then offers the welcome
// window (unless the user asked never to see it again).
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Image.h"
#include "platform/forms/Labels.h"

class TSplashForm : public TForm {
public:
    explicit TSplashForm(TComponent* owner);
    ~TSplashForm() override;

    TPanel* Panel1;
    TImage* Image1;
    TLabel* VersionLabel;
    TLabel* CreditLabel;
    TTimer* HideSplashTimer;

    void FormDeactivate(TObject* sender);
    void HideSplashTimerTimer(TObject* sender);
};

// The splash while it is up, else none.
extern TSplashForm* SplashForm;

// Closes the splash (nothing when it is gone already) and shows the welcome
// window unless the key "Don't Request Initial Help" exists.
void CloseSplash();
