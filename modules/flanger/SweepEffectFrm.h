#pragma once
// The layout the flanger's and the phaser's editors share: the sweep range, the rate and
// the feedback, and a fourth slider (the flanger's wet/dry mix, the phaser's depth).
#include "app/ContraptionForm.h"

class KWDWSlider;
class KWRangeSlider;
class TLabel;

class TSweepEffectForm : public TContraptionForm {
public:
    TLabel* Label1;  // "Range:"
    KWRangeSlider* FrequencyRangeSlider;
    TLabel* Label3;  // "Rate:"
    KWDWSlider* RateSlider;
    TLabel* Label4;  // "Feedback:"
    KWDWSlider* FeedbackSlider;
    TLabel* Label2;  // the fourth slider's label

protected:
    // Builds and binds the four rows; the fourth slider is bound to lastProperty.
    TSweepEffectForm(TComponent* owner, SWContraption* contraption, const char* lastCaption, const char* lastName,
                     const char* lastProperty);

    KWDWSlider* lastSlider_;
};
