/*
 * Builds the welcome window in code and decides whether it appears. The constructor stores the
 * object in a global pointer that RequestInitialHelp reads, so the form has to be made before that
 * call; without a form the call does nothing. Both buttons work by setting the modal result, which
 * ends ShowModal, and the Yes button opens the help topic first.
 */
#include "app/InitialHelpFrm.h"

#include "app/HelpContexts.h"
#include "app/Pictures.h"
#include "app/SettingsKeys.h"
#include "platform/registry/Registry.h"
#include "platform/seams/help.h"

TInitialHelpForm* InitialHelpForm = nullptr;

TInitialHelpForm::TInitialHelpForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("InitialHelpForm");
    SetCaption("Welcome to Sablewire");
    SetBorderStyle(bsDialog);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    SetBounds(0, 0, 434, 141);
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };

    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetParent(this);
    Image1->SetBounds(11, 11, 32, 32);
    Image1->SetAutoSize(true);
    TBitmap icon;
    sw::LoadProgramIcon(icon);
    Image1->SetPicture(icon);

    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetParent(this);
    Memo1->SetBounds(60, 11, 352, 62);
    // Without border, in the button colour, read-only and outside the tab order, the memo looks
    // like a plain label. Memo1MouseDown passes the focus on to the Yes button, so a click leaves
    // no caret in the text.
    Memo1->SetBorderStyle(bsNone);
    Memo1->SetColor(clBtnFace);
    Memo1->SetCursor(crArrow);
    Memo1->SetReadOnly(true);
    Memo1->SetTabStop(false);
    Memo1->SetLines({"Welcome to Sablewire!", "",
                     "The help file contains an introductory section to help you get started ",
                     "using Sablewire. Would you like to view the introduction now?"});
    Memo1->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        Memo1MouseDown(s, b, sh, x, y);
    };

    Button1 = new TButton(this);
    Button1->SetName("Button1");
    Button1->SetParent(this);
    Button1->SetCaption("&Yes");
    Button1->SetBounds(253, 79, 76, 24);
    Button1->SetDefault(true);
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };

    Button2 = new TButton(this);
    Button2->SetName("Button2");
    Button2->SetParent(this);
    Button2->SetCaption("&No");
    Button2->SetBounds(336, 79, 76, 24);
    Button2->OnClick = [this](TObject* s) { Button2Click(s); };

    NoFutureCheckBox = new TCheckBox(this);
    NoFutureCheckBox->SetName("NoFutureCheckBox");
    NoFutureCheckBox->SetParent(this);
    NoFutureCheckBox->SetCaption("Don't display this message in the future");
    NoFutureCheckBox->SetBounds(11, 80, 212, 23);
    EndLoading();
    InitialHelpForm = this;
    DoCreate();
}

TInitialHelpForm::~TInitialHelpForm() {
    // A newer form may have taken over the pointer, so only its current holder clears it.
    if (InitialHelpForm == this) InitialHelpForm = nullptr;
}

void TInitialHelpForm::Button1Click(TObject*) {
    plat::Help().ShowContext(sw::help::kIntroduction);
    SetModalResult(mrYes);
}

void TInitialHelpForm::Button2Click(TObject*) { SetModalResult(mrNo); }

void TInitialHelpForm::FormClose(TObject*, TCloseAction& action) {
    SetModalResult(mrNo);
    // Hiding keeps the object alive: RequestInitialHelp still reads the check box after ShowModal
    // has returned.
    action = caHide;
}

void TInitialHelpForm::Memo1MouseDown(TObject*, TMouseButton, TShiftState, int, int) { Button1->SetFocus(); }

std::string InitialHelpKey() { return sw::SettingsKey("Don't Request Initial Help"); }

void RequestInitialHelp() {
    auto& s = plat::Settings();
    // Only the existence of the key counts; no value under it is read or written.
    if (s.KeyExists(plat::RegRoot::CurrentUser, InitialHelpKey())) return;
    if (!InitialHelpForm) return;
    InitialHelpForm->ShowModal();
    // Tested again because the form may have been destroyed during its modal loop, and its
    // destructor then sets the pointer to null.
    if (InitialHelpForm && InitialHelpForm->NoFutureCheckBox->Checked())
        s.CreateKey(plat::RegRoot::CurrentUser, InitialHelpKey());
}
