/*
 * Builds four labelled slider rows, 26 pixels apart, and then ties them to the processor's
 * properties by name. Three rows are fixed; the derived editor passes in the caption, component
 * name and property of the last. The controls must exist before the Bind calls at the end, which
 * take the pointers stored while the rows were added.
 */
#include "modules/flanger/SweepEffectFrm.h"

#include "controls/KWDWSlider.h"
#include "controls/KWRangeSlider.h"
#include "modules/common/EditorParts.h"

TSweepEffectForm::TSweepEffectForm(TComponent* owner, SWContraption* contraption, const char* lastCaption,
                                   const char* lastName, const char* lastProperty)
    : TContraptionForm(owner, contraption) {
    using namespace editorparts;
    SetClientHeight(123);

    Label1 = AddLabel(*this, "Label1", "Range:", 5, 25);
    FrequencyRangeSlider = Add<KWRangeSlider>(*this, "FrequencyRangeSlider", 68, 23, 140, 20);
    FrequencyRangeSlider->SetOrientation(rsHorizontal);
    FrequencyRangeSlider->SetFrequency(1.0);
    FrequencyRangeSlider->SetMin(20.0);
    FrequencyRangeSlider->SetMax(4000.0);
    FrequencyRangeSlider->SetScale(rscLogarithmic);
    Label3 = AddLabel(*this, "Label3", "Rate:", 5, 51);
    RateSlider = AddSlider(*this, "RateSlider", Bounds(68, 49, 140, 20), 0.0, 100.0);
    // A logarithmic scale cannot start at zero, so the bound of 0.0 given on creation is raised
    // before the scale is switched.
    RateSlider->SetMin(0.001);
    RateSlider->SetScale(scLogarithmic);
    Label4 = AddLabel(*this, "Label4", "Feedback:", 5, 77);
    FeedbackSlider = AddSlider(*this, "FeedbackSlider", Bounds(68, 75, 140, 20), 0.0, 0.95);
    Label2 = AddLabel(*this, "Label2", lastCaption, 5, 103);
    lastSlider_ = AddSlider(*this, lastName, Bounds(68, 101, 140, 20), 0.0, 1.0);

    BindRangeSlider(FrequencyRangeSlider, "FrequencyRange", 0);
    BindSlider(RateSlider, "Rate", 0);
    BindSlider(FeedbackSlider, "Feedback", 0);
    BindSlider(lastSlider_, lastProperty, 0);
}
