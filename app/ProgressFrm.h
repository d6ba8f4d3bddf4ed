#pragma once
// The progress window of Export as Wave: an animation, two lines of text, a
// bar of blocks and Cancel. The caller sets the caption and the texts, calls
// Start, SetProgress after each piece of work (pumping messages between
// them) and Finish. Cancel, or closing the window, only marks it cancelled:
// the window stays until Finish.
#include "platform/forms/Forms.h"

class TAnimate;
class TButton;
class TLabel;
class TPaintBox;
class TPanel;

class TProgressForm : public TForm {
public:
    explicit TProgressForm(TComponent* owner);
    ~TProgressForm() override;

    TAnimate* Animate1;
    TLabel* Label1;
    TLabel* Label2;
    TPanel* ProgressBarPanel;
    TPaintBox* PaintBox1;
    TButton* Button1;

    void Start();
    // 0..1; 1 or more stops the animation.
    void SetProgress(float fraction);
    float Progress() const { return fraction_; }
    void Finish();
    bool Cancelled() const { return cancelled_; }

    void Button1Click();
    void PaintBox1Paint();

private:
    float fraction_ = 0.0f;
    bool cancelled_ = false;
};

extern TProgressForm* ProgressForm;
