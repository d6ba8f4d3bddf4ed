#pragma once
// The flanger's editor: the sweep range, rate, feedback and wet/dry mix.
#include "modules/flanger/SweepEffectFrm.h"

class TFlangerForm : public TSweepEffectForm {
public:
    TFlangerForm(TComponent* owner, SWContraption* contraption);

    KWDWSlider* WetnessSlider;
};
