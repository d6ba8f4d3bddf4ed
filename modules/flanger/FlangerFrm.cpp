/*
 * Names and sizes the flanger's window and keeps the base form's last slider as its own.
 */
#include "modules/flanger/FlangerFrm.h"

TFlangerForm::TFlangerForm(TComponent* owner, SWContraption* contraption)
    : TSweepEffectForm(owner, contraption, "Wet/dry mix:", "WetnessSlider", "WetDryMix") {
    SetName("FlangerForm");
    SetCaption("Flanger");
    SetClientWidth(212);
    WetnessSlider = lastSlider_;
}
