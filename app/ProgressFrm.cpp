/*
 * Shows how far a long piece of work has come and takes the user's wish to cancel. The work calls
 * Start, then SetProgress with a fraction from 0 to 1, and at the end Finish. The Cancel button
 * and closing the window only set cancelled_; the window stays up until Finish hides it.
 */
#include "app/ProgressFrm.h"

#include <cmath>

#include "controls/Animate.h"
#include "controls/FileGenerationClip.h"
#include "platform/forms/FormResource.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Labels.h"
#include "platform/forms/PaintBox.h"

TProgressForm* ProgressForm = nullptr;

TProgressForm::TProgressForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("ProgressForm");
    SetBorderStyle(bsDialog);
    SetCaption("");
    SetClientWidth(374);
    SetClientHeight(136);
    SetPosition(poScreenCenter);

    Animate1 = new TAnimate(this);
    Animate1->SetName("Animate1");
    Animate1->SetParent(this);
    Animate1->SetBounds(15, 15, 256, 32);
    Animate1->SetRepetitions(-1);
    Animate1->SetStopFrame(27);

    Label1 = formres::AddLabel(this, "Label1", "", 12, 62);
    Label2 = formres::AddLabel(this, "Label2", "", 11, 78);

    ProgressBarPanel = new TPanel(this);
    ProgressBarPanel->SetName("ProgressBarPanel");
    ProgressBarPanel->SetParent(this);
    ProgressBarPanel->SetBevelOuter(bvLowered);
    ProgressBarPanel->SetCaption("");
    ProgressBarPanel->SetBounds(11, 102, 285, 13);
    PaintBox1 = new TPaintBox(this);
    PaintBox1->SetName("PaintBox1");
    PaintBox1->SetParent(ProgressBarPanel);
    PaintBox1->SetAlign(alClient);
    PaintBox1->OnPaint = [this](TObject*) { PaintBox1Paint(); };

    Button1 = new TButton(this);
    Button1->SetName("Button1");
    Button1->SetParent(this);
    Button1->SetBounds(288, 15, 75, 25);
    Button1->SetCaption("Cancel");
    Button1->SetDefault(true);
    Button1->OnClick = [this](TObject*) { Button1Click(); };

    // Closing only asks to cancel; the work ends the window.
    OnCloseQuery = [this](TObject*, bool& canClose) {
        cancelled_ = true;
        canClose = false;
    };
    EndLoading();
    // The newest form takes over the global, and the destructor clears it only if it still points
    // to the form being destroyed.
    ProgressForm = this;
    DoCreate();
}

TProgressForm::~TProgressForm() {
    if (ProgressForm == this) ProgressForm = nullptr;
}

// Resets the fraction and the cancel flag first, so the same window can serve one run after
// another.
void TProgressForm::Start() {
    fraction_ = 0.0f;
    cancelled_ = false;
    // While the work runs only this window takes the user's input.
    SetApplicationModal(true);
    Show();
    Repaint();
    kw::RegisterProgramClips();
    plat::Guard([&] {
        Animate1->SetResName("FileGenerationAvi");
        Animate1->SetActive(true);
    });
}

// Repaints the bar at once, without waiting for the message loop, which the work may be holding
// up. The animation stops when the fraction reaches 1, though the window stays until Finish.
void TProgressForm::SetProgress(float fraction) {
    fraction_ = fraction;
    if (Visible()) PaintBox1->Repaint();
    if (fraction >= 1.0f) Animate1->SetActive(false);
}

void TProgressForm::Finish() {
    Animate1->SetActive(false);
    Hide();
    // Undoes the call in Start; without it the other windows would stay shut off from input.
    SetApplicationModal(false);
}

void TProgressForm::Button1Click() { cancelled_ = true; }

void TProgressForm::PaintBox1Paint() {
    TCanvas& c = PaintBox1->Canvas();
    c.Brush().SetColor(clHighlight);
    // Block i shows while i < trunc(width / 8) x fraction.
    const float shown = static_cast<float>(PaintBox1->Width() / 8) * fraction_;
    // The width is divided in whole numbers: 283 pixels hold 35 blocks, and at 0.5 the limit is
    // 17.5, so blocks 0 to 17 are drawn. Each is six pixels wide with a gap of two.
    for (int i = 0; static_cast<float>(i) < shown; ++i) c.FillRect({1 + 8 * i, 1, 1 + 8 * i + 6, PaintBox1->Height() - 1});
}
