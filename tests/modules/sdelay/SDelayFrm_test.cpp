// The stereo delay's editor in a properties pane: the units box converts the two times
// at the tempo, the number edits follow the units' range.
#include <gtest/gtest.h>

#include "controls/KWDWKnob.h"
#include "controls/KWNumberEdit.h"
#include "modules/sdelay/SDelayFrm.h"
#include "modules/sdelay/SWSDelay.h"
#include "platform/forms/Labels.h"
#include "tests/modules/EffectEditor.h"

using namespace fxtest;

namespace {
class SDelayFormTest : public ModuleEditorTest<SWSDelay, TSDelayForm> {
protected:
    SDelayFormTest() : ModuleEditorTest("SDelay") {}

    void ExpectTimes(TSDelayForm* e, int left, int right, double min, double max) {
        EXPECT_EQ(p->leftDelay.GetValue(), left);
        EXPECT_EQ(p->rightDelay.GetValue(), right);
        EXPECT_EQ(e->LeftDelayNumberEdit->Value(), left);
        EXPECT_EQ(e->RightDelayNumberEdit->Value(), right);
        for (KWNumberEdit* edit : {e->LeftDelayNumberEdit, e->RightDelayNumberEdit}) {
            EXPECT_EQ(edit->Min(), min);
            EXPECT_EQ(edit->Max(), max);
        }
    }
};
}  // namespace

TEST_F(SDelayFormTest, OpensWithItsControlsShowingTheValues) {
    p->leftDelay.SetValue(300);
    p->feedback.SetValue(0.5);
    MarkSaved();
    TSDelayForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption(), "SDelay_1");
    const char* captions[] = {"Delay units:", "Delay times:", "Left:", "Right:", "Feedback", "Wet/Dry mix"};
    TLabel* labels[] = {e->Label1, e->Label2, e->Label3, e->Label4, e->Label5, e->Label6};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(labels[i]->Caption(), captions[i]);
    ASSERT_EQ(e->UnitsComboBox->ItemCount(), 2);
    EXPECT_EQ(e->UnitsComboBox->Item(0), "Milliseconds");
    EXPECT_EQ(e->UnitsComboBox->Item(1), "Semiquavers");
    EXPECT_EQ(e->UnitsComboBox->ItemIndex(), 0);
    EXPECT_TRUE(e->LeftDelayNumberEdit->IntegersOnly());
    ExpectTimes(e, 300, 200, 20, 2000);
    EXPECT_NEAR(e->FeedbackKnob->Value(), 0.5, 0.01);
    EXPECT_NEAR(e->WetDryMixKnob->Value(), 1.0, 0.01);
    EXPECT_FALSE(doc->IsModified());

    // Semiquavers from a document; and units that are neither show milliseconds, as the
    // processor takes them.
    p->delayUnits.SetValue(1);
    p->leftDelay.SetValue(4);
    p->rightDelay.SetValue(2);
    e->UpdateAllControls(true);
    EXPECT_EQ(e->UnitsComboBox->ItemIndex(), 1);
    ExpectTimes(e, 4, 2, 1, 32);
    p->delayUnits.SetValue(7);
    e->UpdateAllControls(true);
    EXPECT_EQ(e->UnitsComboBox->ItemIndex(), 0);
    EXPECT_EQ(e->LeftDelayNumberEdit->Max(), 2000);
}

TEST_F(SDelayFormTest, ChangingTheUnitsConvertsTheTimesAtTheTempo) {
    p->rightDelay.SetValue(500);
    TSDelayForm* e = Open();
    c->StorePreset(1);
    // At 120 beats a minute a semiquaver is 125 ms: 200 ms becomes trunc(201 / 125) = 1.
    Choose(e->UnitsComboBox, 1);
    EXPECT_EQ(p->delayUnits.GetValue(), 1);
    ExpectTimes(e, 1, 4, 1, 32);
    EXPECT_EQ(c->GetCurrentPreset(), 1) << "the conversion keeps the preset";
    Choose(e->UnitsComboBox, 0);
    EXPECT_EQ(p->delayUnits.GetValue(), 0);
    ExpectTimes(e, 125, 500, 20, 2000);

    // At 100 beats a minute a semiquaver is 150 ms.
    doc->GetContext().SetTempo(100.0);
    Choose(e->UnitsComboBox, 1);
    ExpectTimes(e, 1, 3, 1, 32);
    Choose(e->UnitsComboBox, 0);
    ExpectTimes(e, 150, 450, 20, 2000);

    // Units from a document that are neither count as milliseconds.
    p->delayUnits.SetValue(5);
    e->UpdateAllControls(true);
    Choose(e->UnitsComboBox, 1);
    EXPECT_EQ(p->delayUnits.GetValue(), 1);
    ExpectTimes(e, 1, 3, 1, 32);
}

TEST_F(SDelayFormTest, TypingATimeSetsIt) {
    TSDelayForm* e = Open();
    c->StorePreset(0);
    e->LeftDelayNumberEdit->Edit().SetText("750");
    EXPECT_EQ(p->leftDelay.GetValue(), 750);
    EXPECT_TRUE(p->leftDelay.IsChanged());
    EXPECT_EQ(c->GetCurrentPreset(), -1);
}
