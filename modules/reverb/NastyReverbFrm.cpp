#include "modules/reverb/NastyReverbFrm.h"

#include "controls/KWDWSlider.h"
#include "platform/forms/FormResource.h"

TNastyReverbForm::TNastyReverbForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption) {
    using namespace formres;
    SetName("NastyReverbForm");
    SetCaption("NastyReverbForm");  // the header shows the instance name
    SetClientWidth(212);
    SetClientHeight(73);

    Label1 = AddLabel(this, "Label1", "Reverb time:", 5, 25);
    ReverbTimeSlider = Add<KWDWSlider>(this, "ReverbTimeSlider", 68, 23, 140, 20);
    ReverbTimeSlider->SetOrientation(soHorizontal);
    ReverbTimeSlider->SetMin(0.1);
    ReverbTimeSlider->SetMax(10.0);
    Label2 = AddLabel(this, "Label2", "Wet/dry mix:", 5, 51);
    WetnessSlider = Add<KWDWSlider>(this, "WetnessSlider", 68, 49, 140, 20);
    WetnessSlider->SetOrientation(soHorizontal);
    WetnessSlider->SetMax(1.0);

    BindSlider(ReverbTimeSlider, "ReverbTime", 0);
    BindSlider(WetnessSlider, "WetDryMix", 0);
}
