/*
 * Builds the About dialog in code: an icon, a read-only memo of text and an OK button, owned by
 * the form. The constructor makes the controls between BeginLoading and EndLoading, then adds the
 * version to the memo and runs DoCreate last. The global AboutForm points to the form built last,
 * until that form is destroyed.
 */
#include "app/AboutFrm.h"

#include "app/Pictures.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Image.h"
#include "platform/forms/Memo.h"

TAboutForm* AboutForm = nullptr;

TAboutForm::TAboutForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("AboutForm");
    SetCaption("About Sablewire");
    SetBorderStyle(bsDialog);
    SetClientWidth(338);
    SetClientHeight(293);
    SetPosition(poScreenCenter);

    IconImage = new TImage(this);
    IconImage->SetName("IconImage");
    IconImage->SetParent(this);
    IconImage->SetBounds(8, 9, 32, 32);
    TBitmap icon;
    sw::LoadProgramIcon(icon);
    IconImage->SetPicture(icon);

    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetParent(this);
    Memo1->SetBorderStyle(bsNone);
    Memo1->SetBounds(50, 14, 275, 273);
    Memo1->SetReadOnly(true);
    Memo1->SetColor(clBtnFace);
    Memo1->SetCursor(crArrow);
    Memo1->SetTabStop(false);
    // The second line is the version's own: the constructor appends it there.
    Memo1->SetLines({
        "Sablewire",
        "",
        "Modular real-time music and sound.",
        "",
        "Copyright (c) the Sablewire developers.",
        "All rights reserved.",
        "",
        "",
        "VST is a trademark of its owner; plug-ins are",
        "hosted through its published interface.",
    });

    Button1 = new TButton(this);
    Button1->SetName("Button1");
    Button1->SetParent(this);
    Button1->SetBounds(215, 261, 113, 23);
    Button1->SetCaption("OK");
    Button1->SetModalResult(mrOk);
    Button1->SetDefault(true);
    Button1->SetCancel(true);
    // The text is only read; the focus stays on OK.
    Memo1->OnEnter = [this](TObject*) { Button1->SetFocus(); };

    EndLoading();
    // The version follows the second line.
    std::vector<std::string> lines = Memo1->Lines();
    // The size check keeps index 1 valid. The list is a local copy, so the changed lines have to
    // be set back into the memo.
    if (lines.size() > 1) {
        lines[1] += "Version 0.8b2 ";
        Memo1->SetLines(lines);
    }
    AboutForm = this;
    DoCreate();
}

TAboutForm::~TAboutForm() {
    // A form built later may have taken the global over; it must then keep pointing to that one.
    if (AboutForm == this) AboutForm = nullptr;
}
