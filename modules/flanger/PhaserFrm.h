#pragma once
// The phaser's editor: the sweep range, rate, feedback and depth.
#include "modules/flanger/SweepEffectFrm.h"

class TPhaserForm : public TSweepEffectForm {
public:
    TPhaserForm(TComponent* owner, SWContraption* contraption);

    KWDWSlider* DepthSlider;
};
