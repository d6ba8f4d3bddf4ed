/*
 * Builds the splash window and takes it down once the main window is visible. The timer's first
 * tick comes after the minimum display time; from then on it polls until the main window shows,
 * then queues CloseSplash. CloseSplash deletes the form and asks for the welcome window. The
 * global SplashForm marks whether a splash exists, and both the destructor and CloseSplash clear
 * it.
 */
#include "app/SplashFrm.h"

#include "app/InitialHelpFrm.h"
#include "app/Pictures.h"

TSplashForm* SplashForm = nullptr;

TSplashForm::TSplashForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("SplashForm");
    SetBorderStyle(bsNone);
    SetStayOnTop(true);
    SetPosition(poScreenCenter);
    SetClientWidth(565);
    SetClientHeight(297);
    OnDeactivate = [this](TObject* s) { FormDeactivate(s); };

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetAlign(alClient);
    Panel1->SetBevelInner(bvRaised);
    Panel1->SetColor(clWhite);

    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetParent(Panel1);
    Image1->SetBounds(5, 6, 550, 280);
    Image1->SetAutoSize(true);
    Image1->SetCenter(true);
    TBitmap picture;
    sw::LoadSplashPicture(picture);
    Image1->SetPicture(picture);

    VersionLabel = new TLabel(this);
    VersionLabel->SetName("VersionLabel");
    VersionLabel->SetParent(Panel1);
    VersionLabel->SetLeft(10);
    VersionLabel->SetTop(260);
    // Both labels lie over the picture's laid-out area and let it show through; their white text
    // would vanish against the white panel.
    VersionLabel->SetTransparent(true);
    VersionLabel->Font().SetColor(clWhite);

    CreditLabel = new TLabel(this);
    CreditLabel->SetName("CreditLabel");
    CreditLabel->SetParent(Panel1);
    CreditLabel->SetLeft(10);
    CreditLabel->SetTop(275);
    CreditLabel->SetTransparent(true);
    CreditLabel->Font().SetColor(clWhite);
    CreditLabel->SetCaption("Made on Linux");

    HideSplashTimer = new TTimer(this);
    HideSplashTimer->SetName("HideSplashTimer");
    HideSplashTimer->SetInterval(2000);
    HideSplashTimer->OnTimer = [this](TObject* s) { HideSplashTimerTimer(s); };
    EndLoading();

    VersionLabel->SetCaption("Version 0.8b2 ");
    // Set before DoCreate, so code run from there already finds the splash.
    SplashForm = this;
    DoCreate();
}

TSplashForm::~TSplashForm() {
    // CloseSplash has cleared the pointer by now; this covers a form deleted by another route.
    if (SplashForm == this) SplashForm = nullptr;
}

void TSplashForm::FormDeactivate(TObject*) {}

void TSplashForm::HideSplashTimerTimer(TObject*) {
    // The timer can fire inside a box shown while the program starts (a bad
    // command line): the splash then stays until the main window is up, out
    // of the way of that box.
    TForm* main = Application ? Application->MainForm() : nullptr;
    if (!main || !main->Visible()) {
        if (TApplication::ModalShowing() && Visible()) Hide();
        // After the first 2000 ms the wait is polled in short steps: a main window that appears at
        // 2350 ms is noticed at about 2400 ms.
        HideSplashTimer->SetInterval(100);
        return;
    }
    // Stopped first, so that no further tick queues a second close before the deferred call runs.
    HideSplashTimer->SetEnabled(false);
    // Not from inside the splash's own timer, which closing frees.
    plat::CallLater([] { CloseSplash(); });
}

void CloseSplash() {
    TSplashForm* splash = SplashForm;
    if (!splash) return;
    // Cleared before the delete, so a repeated or nested call returns early and the welcome window
    // is requested once.
    SplashForm = nullptr;
    delete splash;
    RequestInitialHelp();
}
