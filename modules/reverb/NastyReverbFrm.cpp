/*
 * Lays out two labelled sliders and binds them by name to the processor's "ReverbTime" and
 * "WetDryMix" properties. The names must match those in the processor's property table, and the
 * slider ranges, 0.1 to 10 and 0 to 1, repeat the limits given there.
 */
#include "modules/reverb/NastyReverbFrm.h"

#include "controls/KWDWSlider.h"
#include "modules/common/EditorParts.h"

TNastyReverbForm::TNastyReverbForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption) {
    using namespace editorparts;
    SetName("NastyReverbForm");
    SetCaption("NastyReverbForm");  // the header shows the instance name
    SetClientWidth(212);
    SetClientHeight(73);

    Label1 = AddLabel(*this, "Label1", "Reverb time:", 5, 25);
    ReverbTimeSlider = AddSlider(*this, "ReverbTimeSlider", Bounds(68, 23, 140, 20), 0.1, 10.0);
    Label2 = AddLabel(*this, "Label2", "Wet/dry mix:", 5, 51);
    WetnessSlider = AddSlider(*this, "WetnessSlider", Bounds(68, 49, 140, 20), 0.0, 1.0);

    BindSlider(ReverbTimeSlider, "ReverbTime", 0);
    BindSlider(WetnessSlider, "WetDryMix", 0);
}
