/*
 * Declares an editor whose constructor creates the labels and sliders and binds them; the pointers
 * are null until it has run.
 */
#pragma once
// TDigiGrunge: the bit crusher's editor, three sliders.
#include "app/ContraptionForm.h"

class KWDWSlider;

class TDigiGrunge : public TContraptionForm {
public:
    TDigiGrunge(TComponent* owner, SWContraption* contraption);

    TLabel* Label2 = nullptr;
    KWDWSlider* InputGainSlider = nullptr;
    TLabel* AmpQuant = nullptr;
    KWDWSlider* BitDepthSlider = nullptr;
    TLabel* Label1 = nullptr;
    KWDWSlider* DecimationSlider = nullptr;
};
