#pragma once
// The delay-line granulator's editor: a column of range sliders for the grain ranges, sliders
// for the feedback, the mix, the quantize amount and the input gain, the freeze box, the most
// grains at a time and the quantize grid.
#include "app/ContraptionForm.h"

class KWDWSlider;
class KWNumberEdit;
class KWRangeSlider;
class SWDLGranulator;
class TCheckBox;
class TComboBox;
class TLabel;

class TDLGranulatorForm : public TContraptionForm {
public:
    TDLGranulatorForm(TComponent* owner, SWContraption* contraption);

    KWRangeSlider* AmpSlider;
    TLabel* AmpLabel;  // "Amp"
    KWRangeSlider* PanSlider;
    TLabel* PanLabel;  // "Pan"
    KWRangeSlider* DelaySlider;
    TLabel* DelayLabel;  // "Delay"
    KWRangeSlider* PitchSlider;
    TLabel* PitchLabel;  // "Trans"
    KWRangeSlider* IOTSlider;
    TLabel* IOTLabel;  // "IOT"
    KWDWSlider* QuantSlider;
    TLabel* QuantLabel;  // "Quant"
    KWRangeSlider* GDurSlider;
    TLabel* GDurLabel;  // "GDur"
    KWRangeSlider* TrapFactSlider;
    TLabel* TrapFactLabel;  // "Shape"
    KWRangeSlider* SkewSlider;
    TLabel* SkewLabel;  // "Skew"
    KWDWSlider* FeedbackSlider;
    TLabel* FeedbackLabel;  // "Feed"
    KWDWSlider* MixSlider;
    TLabel* MixLabel;  // "Mix"
    KWDWSlider* InputGainSlider;
    TLabel* InputGainLabel;  // "InGain"
    TCheckBox* FreezeCheckBox;  // "Freeze"
    TLabel* MaxGrainsLabel;     // "Max Grains:"
    KWNumberEdit* MaxGrainsNumberEdit;
    TComboBox* QuantComboBox;

private:
    void FormCreate();
    // The user picked a grid: its clock ticks are written and the preset is no longer current.
    void QuantComboBoxChange();
    // Shows "QuantizeClocks": the item of those ticks; any other value leaves the selection.
    void QuantizeClocksChanged(int propertyIndex);

    SWDLGranulator* processor_;
};
