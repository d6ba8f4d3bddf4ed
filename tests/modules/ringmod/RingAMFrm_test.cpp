// The ring modulator's editor in a properties pane: the frequency knob and the two
// radio buttons, which leave the current preset as it is.
#include <gtest/gtest.h>

#include "controls/KWDWKnob.h"
#include "modules/ringmod/RingAMFrm.h"
#include "modules/ringmod/SWRingAM.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Labels.h"
#include "tests/modules/EffectEditor.h"

using namespace fxtest;
using edtest::ClickOn;
using edtest::DragVertically;

namespace {
// Opens the editor on a RingAM through the shared base, which supplies p, c and doc.
class RingAMFormTest : public ModuleEditorTest<SWRingAM, TRingAMForm> {
protected:
    RingAMFormTest() : ModuleEditorTest("RingAM") {}
};
}  // namespace

TEST_F(RingAMFormTest, OpensWithItsControlsShowingTheValues) {
    p->frequency.SetValue(1000.0);
    // Marks the document saved after the frequency is set, so the later check sees only what
    // opening does.
    MarkSaved();
    TRingAMForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption(), "RingAM_1");
    EXPECT_EQ(e->Label1->Caption(), "Frequency");
    EXPECT_EQ(e->RingRadioButton->Caption(), "Ring Mod");
    EXPECT_EQ(e->AMRadioButton->Caption(), "AM");
    EXPECT_EQ(e->FrequencyKnob->Left(), 10);
    EXPECT_EQ(e->FrequencyKnob->Top(), 35);
    EXPECT_EQ(e->FrequencyKnob->Min(), 20.0);
    EXPECT_EQ(e->FrequencyKnob->Max(), 1500.0);
    // The knob may be off by up to 1 Hz from the property.
    EXPECT_NEAR(e->FrequencyKnob->Value(), 1000.0, 1.0);
    EXPECT_TRUE(e->RingRadioButton->Checked());
    EXPECT_FALSE(e->AMRadioButton->Checked());
    EXPECT_FALSE(doc->IsModified());

    // The property is changed behind the form's back, so the buttons are right only after the
    // refresh. Both are checked because one property drives the pair.
    p->am.SetValue(true);
    e->UpdateAllControls(true);
    EXPECT_TRUE(e->AMRadioButton->Checked());
    EXPECT_FALSE(e->RingRadioButton->Checked());
}

TEST_F(RingAMFormTest, TheButtonsChooseTheModulationAndKeepThePreset) {
    TRingAMForm* e = Open();
    // Slot 2 becomes the current preset, distinct from both the first slot and the -1 that means
    // none.
    c->StorePreset(2);
    ClickOn(e->AMRadioButton);
    EXPECT_TRUE(p->am.GetValue());
    EXPECT_TRUE(p->am.IsChanged());
    EXPECT_FALSE(e->RingRadioButton->Checked());
    EXPECT_EQ(c->GetCurrentPreset(), 2);
    // Clicking back covers the other direction: the property returns to false, again with the
    // preset kept.
    ClickOn(e->RingRadioButton);
    EXPECT_FALSE(p->am.GetValue());
    EXPECT_EQ(c->GetCurrentPreset(), 2);

    // The knob is an ordinary binding: it clears the preset.
    DragVertically(e->FrequencyKnob, 17, 30, 10);
    // The upward drag starts at the default of 440 Hz, so the frequency has to end above it.
    EXPECT_GT(p->frequency.GetValue(), 440.0);
    EXPECT_DOUBLE_EQ(p->frequency.GetValue(), e->FrequencyKnob->Value());
    EXPECT_EQ(c->GetCurrentPreset(), -1);
}
