/*
 * Names and sizes the phaser's window and keeps the base form's last slider as its own.
 */
#include "modules/flanger/PhaserFrm.h"

TPhaserForm::TPhaserForm(TComponent* owner, SWContraption* contraption)
    : TSweepEffectForm(owner, contraption, "Depth:", "DepthSlider", "Depth") {
    SetName("PhaserForm");  // no caption of its own
    SetClientWidth(214);
    DepthSlider = lastSlider_;
}
