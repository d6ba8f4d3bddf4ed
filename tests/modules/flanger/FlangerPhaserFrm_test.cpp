// The flanger's and the phaser's editors in a properties pane: one layout of a range
// slider and three sliders.
#include <gtest/gtest.h>

#include "controls/KWDWSlider.h"
#include "controls/KWRangeSlider.h"
#include "modules/flanger/FlangerFrm.h"
#include "modules/flanger/PhaserFrm.h"
#include "modules/flanger/SWFlanger.h"
#include "modules/flanger/SWPhaser.h"
#include "platform/forms/Labels.h"
#include "tests/modules/EffectEditor.h"

using namespace fxtest;

namespace {

class FlangerFormTest : public ModuleEditorTest<SWFlanger, TFlangerForm> {
protected:
    // The name given to the base is the type of module under test, and the editor's caption is
    // later expected to be this name with _1 added.
    FlangerFormTest() : ModuleEditorTest("Flanger") {}
};

class PhaserFormTest : public ModuleEditorTest<SWPhaser, TPhaserForm> {
protected:
    PhaserFormTest() : ModuleEditorTest("Phaser") {}
};

// The rows every sweep editor has, at their places, with the processor's values.
void ExpectSweepRows(TSweepEffectForm* e, const SWSweepEffect& p) {
    EXPECT_EQ(e->Label1->Caption(), "Range:");
    EXPECT_EQ(e->Label3->Caption(), "Rate:");
    EXPECT_EQ(e->Label4->Caption(), "Feedback:");
    EXPECT_EQ(e->FrequencyRangeSlider->Orientation(), rsHorizontal);
    EXPECT_EQ(e->FrequencyRangeSlider->Scale(), rscLogarithmic);
    EXPECT_EQ(e->FrequencyRangeSlider->Min(), 20.0);
    EXPECT_EQ(e->FrequencyRangeSlider->Max(), 4000.0);
    EXPECT_EQ(e->RateSlider->Scale(), scLogarithmic);
    EXPECT_EQ(e->RateSlider->Min(), 0.001);
    EXPECT_EQ(e->RateSlider->Max(), 100.0);
    EXPECT_EQ(e->FeedbackSlider->Scale(), scLinear);
    EXPECT_EQ(e->FeedbackSlider->Max(), 0.95);
    // The rows are 26 pixels apart, so the three tops are 23, 49 and 75. The flanger's own fourth
    // slider follows at 101.
    int top = 23;
    // The casts give the braced list one element type; without them the loop could not deduce it
    // from different slider classes.
    for (TControl* s : {static_cast<TControl*>(e->FrequencyRangeSlider), static_cast<TControl*>(e->RateSlider),
                        static_cast<TControl*>(e->FeedbackSlider)}) {
        EXPECT_EQ(s->Left(), 68);
        EXPECT_EQ(s->Top(), top);
        EXPECT_EQ(s->Width(), 140);
        EXPECT_EQ(s->Height(), 20);
        top += 26;
    }
    const MGRangeProperty::Range r = p.frequencyRange.GetValue();
    // The tolerance is relative because the scale is logarithmic: 2% of a low end of 440 Hz allows
    // 8.8 Hz, and of a high end of 1600 Hz 32 Hz.
    EXPECT_NEAR(e->FrequencyRangeSlider->Value0(), r.low, r.low * 0.02);
    EXPECT_NEAR(e->FrequencyRangeSlider->Value1(), r.high, r.high * 0.02);
    EXPECT_NEAR(e->RateSlider->Value(), p.rate.GetValue(), p.rate.GetValue() * 0.05);
    EXPECT_NEAR(e->FeedbackSlider->Value(), p.feedback.GetValue(), 0.01);
}

}  // namespace

TEST_F(FlangerFormTest, OpensWithItsSlidersShowingTheValues) {
    // Marked before the editor opens, so that the last check proves that opening and filling the
    // sliders does not modify the document.
    MarkSaved();
    TFlangerForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption(), "Flanger_1");
    // Integer division by ten accepts any width from 210 to 219.
    EXPECT_EQ(e->ClientWidth() / 10, 212 / 10);
    ExpectSweepRows(e, *p);
    EXPECT_EQ(e->Label2->Caption(), "Wet/dry mix:");
    EXPECT_EQ(e->WetnessSlider->Top(), 101);
    EXPECT_EQ(e->WetnessSlider->Max(), 1.0);
    EXPECT_NEAR(e->WetnessSlider->Value(), 0.7, 0.01);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(FlangerFormTest, MovingTheSlidersSetsTheProperties) {
    TFlangerForm* e = Open();
    // A stored preset gives the drag something to leave: once a slider changes a property, the
    // current preset must read -1.
    c->StorePreset(0);
    DragHorizontally(e->RateSlider, 70, 100, 10);
    EXPECT_GT(p->rate.GetValue(), 1.0);
    // Compared almost exactly, unlike the checks after opening, because here the property takes
    // its value from the slider.
    EXPECT_DOUBLE_EQ(p->rate.GetValue(), e->RateSlider->Value());
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    DragHorizontally(e->WetnessSlider, 100, 60, 10);
    EXPECT_LT(p->wetDryMix.GetValue(), 0.7);

    // On the track between the thumbs the whole range moves, keeping its width.
    const double low = p->frequencyRange.GetLow(), high = p->frequencyRange.GetHigh();
    // On the logarithmic scale from 20 to 4000, the default ends 440 and 1600 lie at about 0.58
    // and 0.83 of the track, so 0.7 falls between the thumbs.
    const int between = int(e->FrequencyRangeSlider->Width() * 0.7);
    DragHorizontally(e->FrequencyRangeSlider, between, between + 10, 10);
    EXPECT_GT(p->frequencyRange.GetLow(), low);
    EXPECT_GT(p->frequencyRange.GetHigh(), high);
    // Keeping the width on a logarithmic scale means keeping the ratio of the ends, here 1600 /
    // 440 = 3.64, and not their difference in Hz.
    EXPECT_NEAR(p->frequencyRange.GetHigh() / p->frequencyRange.GetLow(), high / low, 0.05 * high / low);
}

TEST_F(PhaserFormTest, OpensWithItsSlidersShowingTheValues) {
    // Values other than the defaults show that the editor reads the processor. They are set before
    // MarkSaved, so they don't count as modifications.
    p->frequencyRange.SetValue(100.0f, 3000.0f);
    p->depth.SetValue(0.4);
    MarkSaved();
    TPhaserForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption(), "Phaser_1");
    EXPECT_EQ(e->ClientWidth() / 10, 214 / 10);
    ExpectSweepRows(e, *p);
    EXPECT_EQ(e->Label2->Caption(), "Depth:");
    EXPECT_NEAR(e->DepthSlider->Value(), 0.4, 0.01);
    EXPECT_FALSE(doc->IsModified());

    // A change from elsewhere (a controller) shows at once.
    p->frequencyRange.SetValue(200.0f, 800.0f);
    // The test delivers the notification itself, and the slider must follow without the editor
    // being reopened. The tolerances below are again 2% of each end.
    e->PropertyChanged(p->frequencyRange, true);
    EXPECT_NEAR(e->FrequencyRangeSlider->Value0(), 200.0, 4.0);
    EXPECT_NEAR(e->FrequencyRangeSlider->Value1(), 800.0, 16.0);

    DragHorizontally(e->DepthSlider, 56, 20, 10);
    EXPECT_LT(p->depth.GetValue(), 0.4);
    EXPECT_DOUBLE_EQ(p->depth.GetValue(), e->DepthSlider->Value());
}
