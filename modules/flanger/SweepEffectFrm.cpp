#include "modules/flanger/SweepEffectFrm.h"

#include "controls/KWDWSlider.h"
#include "controls/KWRangeSlider.h"
#include "platform/forms/FormResource.h"

namespace {

KWDWSlider* AddSlider(TContraptionForm* form, const char* name, int top, double max) {
    auto* s = formres::Add<KWDWSlider>(form, name, 68, top, 140, 20);
    s->SetOrientation(soHorizontal);
    s->SetFrequency(1.0);
    s->SetMax(max);
    return s;
}

}  // namespace

TSweepEffectForm::TSweepEffectForm(TComponent* owner, SWContraption* contraption, const char* lastCaption,
                                   const char* lastName, const char* lastProperty)
    : TContraptionForm(owner, contraption) {
    using namespace formres;
    SetClientHeight(123);

    Label1 = AddLabel(this, "Label1", "Range:", 5, 25);
    FrequencyRangeSlider = Add<KWRangeSlider>(this, "FrequencyRangeSlider", 68, 23, 140, 20);
    FrequencyRangeSlider->SetOrientation(rsHorizontal);
    FrequencyRangeSlider->SetFrequency(1.0);
    FrequencyRangeSlider->SetMin(20.0);
    FrequencyRangeSlider->SetMax(4000.0);
    FrequencyRangeSlider->SetScale(rscLogarithmic);
    Label3 = AddLabel(this, "Label3", "Rate:", 5, 51);
    RateSlider = AddSlider(this, "RateSlider", 49, 100.0);
    RateSlider->SetMin(0.001);
    RateSlider->SetScale(scLogarithmic);
    Label4 = AddLabel(this, "Label4", "Feedback:", 5, 77);
    FeedbackSlider = AddSlider(this, "FeedbackSlider", 75, 0.95);
    Label2 = AddLabel(this, "Label2", lastCaption, 5, 103);
    lastSlider_ = AddSlider(this, lastName, 101, 1.0);

    BindRangeSlider(FrequencyRangeSlider, "FrequencyRange", 0);
    BindSlider(RateSlider, "Rate", 0);
    BindSlider(FeedbackSlider, "Feedback", 0);
    BindSlider(lastSlider_, lastProperty, 0);
}
