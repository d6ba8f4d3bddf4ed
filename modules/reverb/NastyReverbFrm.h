#pragma once
// The reverb's editor: the reverb time and the wet/dry mix on two sliders.
#include "app/ContraptionForm.h"

class KWDWSlider;
class TLabel;

class TNastyReverbForm : public TContraptionForm {
public:
    TNastyReverbForm(TComponent* owner, SWContraption* contraption);

    TLabel* Label1;  // "Reverb time:"
    KWDWSlider* ReverbTimeSlider;
    TLabel* Label2;  // "Wet/dry mix:"
    KWDWSlider* WetnessSlider;
};
