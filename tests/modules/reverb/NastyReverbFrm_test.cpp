// The reverb's editor in a properties pane: its two sliders.
#include <gtest/gtest.h>

#include "controls/KWDWSlider.h"
#include "modules/reverb/NastyReverbFrm.h"
#include "modules/reverb/SWCmixReverb.h"
#include "tests/modules/EffectEditor.h"

using namespace fxtest;

namespace {
// The base class supplies the document, the contraption c and its processor p that the tests use.
class NastyReverbFormTest : public ModuleEditorTest<SWCmixReverb, TNastyReverbForm> {
protected:
    NastyReverbFormTest() : ModuleEditorTest("NastyReverb") {}
};
}  // namespace

TEST_F(NastyReverbFormTest, OpensWithItsSlidersShowingTheValues) {
    p->reverbTime.SetValue(2.5);
    p->wetDryMix.SetValue(0.25);
    // Setting the values comes first, so that the modified flag checked below can only stem from
    // opening the editor.
    MarkSaved();
    TNastyReverbForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption(), "NastyReverb_1");
    // Dividing by ten allows a few pixels of difference: widths from 210 to 219 pass.
    EXPECT_EQ(e->ClientWidth() / 10, 212 / 10);
    EXPECT_EQ(e->Label1->Caption(), "Reverb time:");
    EXPECT_EQ(e->Label2->Caption(), "Wet/dry mix:");
    EXPECT_EQ(e->ReverbTimeSlider->Orientation(), soHorizontal);
    EXPECT_EQ(e->ReverbTimeSlider->Min(), 0.1);
    EXPECT_EQ(e->ReverbTimeSlider->Max(), 10.0);
    EXPECT_EQ(e->WetnessSlider->Max(), 1.0);
    EXPECT_NEAR(e->ReverbTimeSlider->Value(), 2.5, 0.05);
    EXPECT_NEAR(e->WetnessSlider->Value(), 0.25, 0.01);
    EXPECT_FALSE(doc->IsModified()) << "opening is no edit";

    // A change from elsewhere (a controller) shows at once.
    p->wetDryMix.SetValue(0.75);
    // The test delivers the notification itself, and the slider has to follow without a reopening.
    e->PropertyChanged(p->wetDryMix, true);
    EXPECT_NEAR(e->WetnessSlider->Value(), 0.75, 0.01);
}

TEST_F(NastyReverbFormTest, DraggingASliderSetsItsProperty) {
    TNastyReverbForm* e = Open();
    // Makes preset 0 current, so the -1 found after the drag shows that the drag cleared it.
    c->StorePreset(0);
    MarkSaved();
    // Clears the flag left by earlier changes; only the drag can set it again.
    p->reverbTime.ClearChanged();
    DragHorizontally(e->ReverbTimeSlider, 30, 70, 10);
    EXPECT_GT(p->reverbTime.GetValue(), 1.0);
    EXPECT_DOUBLE_EQ(p->reverbTime.GetValue(), e->ReverbTimeSlider->Value());
    EXPECT_TRUE(p->reverbTime.IsChanged()) << "the processor takes it at its next block";
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    EXPECT_TRUE(doc->IsModified());
    // Dragging left from 70 to 40 must lower the mix below its default of 0.5.
    DragHorizontally(e->WetnessSlider, 70, 40, 10);
    EXPECT_LT(p->wetDryMix.GetValue(), 0.5);
}
