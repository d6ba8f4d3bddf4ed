#pragma once
// The stereo delay's editor: the units of the delay times (milliseconds or semiquavers),
// the two times, the feedback and the wet/dry mix.
#include "app/ContraptionForm.h"

class KWDWKnob;
class KWNumberEdit;
class SWSDelay;
class TComboBox;
class TLabel;

class TSDelayForm : public TContraptionForm {
public:
    TSDelayForm(TComponent* owner, SWContraption* contraption);

    TLabel* Label1;  // "Delay units:"
    TComboBox* UnitsComboBox;
    TLabel* Label2;  // "Delay times:"
    TLabel* Label3;  // "Left:"
    KWNumberEdit* LeftDelayNumberEdit;
    TLabel* Label4;  // "Right:"
    KWNumberEdit* RightDelayNumberEdit;
    TLabel* Label5;  // "Feedback"
    KWDWKnob* FeedbackKnob;
    TLabel* Label6;  // "Wet/Dry mix"
    KWDWKnob* WetDryMixKnob;

private:
    void FormShow();
    // The user picked other units: the times are converted at the current tempo and
    // written with the units, leaving the current preset as it is.
    void UnitsComboBoxChange();
    // Shows "DelayUnits": the item, and the range of the two times.
    void DelayUnitsChanged(int propertyIndex);
    // The item of the units the processor goes by: any value but semiquavers is
    // milliseconds.
    int UnitsShown() const;
    void ShowUnits(int units);

    SWSDelay* processor_;
};
