// The delay-line granulator's editor in a properties pane: its columns of sliders bound to the
// ranges, the freeze box, the most grains and the quantize grid.
#include <gtest/gtest.h>

#include "controls/KWDWSlider.h"
#include "controls/KWNumberEdit.h"
#include "controls/KWRangeSlider.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "modules/granulators/DLGranulatorFrm.h"
#include "modules/granulators/SWDLGranulator.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Labels.h"
#include "tests/modules/EffectEditor.h"
#include "tests/modules/granulators/GrainFormKit.h"

using namespace fxtest;

namespace {
// No folders or dialogs are needed here, so the base fixture is used as it stands.
class DLGranulatorFormTest : public ModuleEditorTest<SWDLGranulator, TDLGranulatorForm> {
protected:
    DLGranulatorFormTest() : ModuleEditorTest("DLGranulator") {}
};

// The item texts by index. With 24 clocks to a quarter note, 1/16 at index 8 stands for 6 clocks,
// 1/4t at index 5 for 16, and [none] for 0. A t marks a triplet, two thirds of the plain length.
const char* const kQuantizeTexts[] = {"[none]", "1",    "1/2",   "1/2t", "1/4",  "1/4t",
                                      "1/8",    "1/8t", "1/16", "1/16t", "1/32", "1/32t"};
}  // namespace

TEST(GranulatorMakers, RegisteredInTheirPlaces) {
    // The makers have to be registered before the factory is asked for one. No patch or editor is
    // involved, so this is a plain test without the fixture.
    RegisterModuleMakers();
    SWContraptionFactory& f = SWContraptionFactory::Instance();
    SWContraptionMaker* m = f.FindMaker("DLGranulator");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->GetCategory(), "Effects");
    EXPECT_EQ(m->GetHelpContext(), 1011);
    EXPECT_FALSE(m->IsOneInstance());
    EXPECT_TRUE(m->HasForm());
    // The two comparisons only demand a place somewhere between these neighbours, so other effects
    // may be added around it.
    EXPECT_GT(m->GetIndex(), f.FindMaker("5Combs")->GetIndex()) << "after the effects before it";
    EXPECT_LT(m->GetIndex(), f.FindMaker("RingAM")->GetIndex());

    SWContraptionMaker* b = f.FindMaker("BubbleBlower");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->GetCategory(), "Signal Generators");
    EXPECT_EQ(b->GetHelpContext(), 1021);
    EXPECT_FALSE(b->IsOneInstance());
    EXPECT_TRUE(b->HasForm());
    // This one is exact: a maker registered between the two granulators makes it fail.
    EXPECT_EQ(b->GetIndex(), m->GetIndex() + 1) << "right after the delay-line granulator";
}

TEST_F(DLGranulatorFormTest, OpensWithItsControlsShowingTheValues) {
    // Four properties get values of their own; those left alone are expected further down at the
    // module's initial values.
    p->delayTime.SetValue(100.0f, 2000.0f);
    p->pitchScaler.SetValue(0.5f, 2.0f);
    p->feedback.SetValue(0.45);
    p->quantizeClocks.SetValue(6);
    // From here on, a modified patch could only come from opening the editor.
    MarkSaved();
    TDLGranulatorForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption(), "DLGranulator_1");

    // The columns, left to right, each under its caption.
    grantest::ExpectColumns({
        {e->AmpSlider, e->AmpLabel, "Amp", 5, 35},           {e->PanSlider, e->PanLabel, "Pan", 43, 35},
        {e->DelaySlider, e->DelayLabel, "Delay", 81, 35},     {e->PitchSlider, e->PitchLabel, "Trans", 119, 45},
        {e->IOTSlider, e->IOTLabel, "IOT", 164, 35},          {e->QuantSlider, e->QuantLabel, "Quant", 204, 35},
        {e->GDurSlider, e->GDurLabel, "GDur", 243, 35},       {e->TrapFactSlider, e->TrapFactLabel, "Shape", 281, 35},
        {e->SkewSlider, e->SkewLabel, "Skew", 319, 45},       {e->FeedbackSlider, e->FeedbackLabel, "Feed", 367, 35},
        {e->MixSlider, e->MixLabel, "Mix", 405, 35},          {e->InputGainSlider, e->InputGainLabel, "InGain", 443, 35},
    });
    EXPECT_EQ(e->FreezeCheckBox->Caption(), "Freeze");
    EXPECT_EQ(e->MaxGrainsLabel->Caption(), "Max Grains:");
    // Only the order is fixed: the caption must end before the field begins, whatever width its
    // text takes.
    EXPECT_LT(e->MaxGrainsLabel->Left() + e->MaxGrainsLabel->Width(), e->MaxGrainsNumberEdit->Left());
    // The sliders are 111 pixels high, so the box starts at their lower edge or below it.
    EXPECT_GE(e->FreezeCheckBox->Top(), e->AmpSlider->Top() + 111);

    // Each slider spans its property's bounds; pitch moves in octaves, the inter-onset time and
    // the grain duration on a logarithmic scale, and a tick marks the unchanged pitch and the even skew.
    EXPECT_EQ(e->PitchSlider->Scale(), rscOctave);
    // The bounds lie two octaves below and two above the unchanged pitch, so on the octave scale
    // the tick at 1.0 falls in the middle.
    EXPECT_EQ(e->PitchSlider->Min(), 0.25);
    EXPECT_EQ(e->PitchSlider->Max(), 4.0);
    EXPECT_EQ(e->PitchSlider->Ticks(), std::vector<double>{1.0});
    EXPECT_EQ(e->SkewSlider->Ticks(), std::vector<double>{0.5});
    // Manual ticks without end ticks leave the even skew as the one mark on this slider.
    EXPECT_EQ(e->SkewSlider->TickStyle(), tsManual);
    EXPECT_FALSE(e->SkewSlider->EndTicks());
    EXPECT_EQ(e->IOTSlider->Scale(), rscLogarithmic);
    EXPECT_EQ(e->IOTSlider->Min(), 0.5) << "the property's bounds";
    EXPECT_EQ(e->IOTSlider->Max(), 2000.0);
    EXPECT_EQ(e->GDurSlider->Scale(), rscLogarithmic);
    EXPECT_EQ(e->DelaySlider->Max(), 9500.0);
    EXPECT_EQ(e->FeedbackSlider->Max(), 0.9);
    EXPECT_EQ(e->InputGainSlider->Max(), 1.5);
    // The field accepts 1 to 20 grains, and its initial value, checked below, is the upper bound.
    EXPECT_EQ(e->MaxGrainsNumberEdit->Min(), 1.0);
    EXPECT_EQ(e->MaxGrainsNumberEdit->Max(), 20.0);

    // The values.
    EXPECT_NEAR(e->DelaySlider->Value0(), 100.0, 1.0);
    EXPECT_NEAR(e->DelaySlider->Value1(), 2000.0, 10.0);
    EXPECT_NEAR(e->PitchSlider->Value0(), 0.5, 0.01);
    EXPECT_NEAR(e->PitchSlider->Value1(), 2.0, 0.02);
    // The test never set the inter-onset time: 20 to 25 is what a new granulator holds. The same
    // goes for the mix, the input gain, the most grains and the freeze box.
    EXPECT_NEAR(e->IOTSlider->Value0(), 20.0, 0.5);
    EXPECT_NEAR(e->IOTSlider->Value1(), 25.0, 0.5);
    EXPECT_NEAR(e->FeedbackSlider->Value(), 0.45, 0.01);
    EXPECT_NEAR(e->MixSlider->Value(), 1.0, 0.01);
    EXPECT_NEAR(e->InputGainSlider->Value(), 1.0, 0.01);
    EXPECT_EQ(e->MaxGrainsNumberEdit->Value(), 20.0);
    EXPECT_FALSE(e->FreezeCheckBox->Checked());
    // The count is asserted first, since the loop below reads twelve items by index.
    ASSERT_EQ(e->QuantComboBox->ItemCount(), 12);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(e->QuantComboBox->Item(i), kQuantizeTexts[i]);
    // The grid of 6 clocks set at the start, a quarter of a quarter note.
    EXPECT_EQ(e->QuantComboBox->Text(), "1/16");
    EXPECT_FALSE(doc->IsModified()) << "opening is no edit";

    // A grid that no item stands for leaves the selection as it was.
    p->quantizeClocks.SetValue(5);
    // Freeze changes in the same update, which shows that the controls were refreshed and that the
    // grid's text stayed by rule, not because nothing ran.
    p->freeze.SetValue(true);
    e->UpdateAllControls(true);
    EXPECT_EQ(e->QuantComboBox->Text(), "1/16");
    EXPECT_TRUE(e->FreezeCheckBox->Checked());
}

TEST_F(DLGranulatorFormTest, TheControlsSetTheProperties) {
    // Set before the editor opens, so the thumbs already stand at this range and no update is
    // needed before the drag.
    p->delayTime.SetValue(1000.0f, 3000.0f);
    TDLGranulatorForm* e = Open();
    c->StorePreset(2);
    // If the preset were not current here, the later checks for -1 would prove nothing.
    ASSERT_EQ(c->GetCurrentPreset(), 2);

    // The track between the thumbs moves the whole range.
    const int between = e->DelaySlider->Height() / 2 + 5;
    edtest::DragVertically(e->DelaySlider, 17, between, between - 10);
    // Low and high both rise, so the range was moved as a whole and not stretched by one thumb.
    EXPECT_GT(p->delayTime.GetLow(), 1000.0f);
    EXPECT_GT(p->delayTime.GetHigh(), 3000.0f);
    EXPECT_EQ(c->GetCurrentPreset(), -1);

    // The drag left the preset, so it is stored again before each further edit whose effect on it
    // is checked.
    c->StorePreset(2);
    edtest::ClickOn(e->FreezeCheckBox);
    EXPECT_TRUE(p->freeze.GetValue());
    EXPECT_EQ(c->GetCurrentPreset(), -1);

    c->StorePreset(2);
    Choose(e->QuantComboBox, 8);
    // Item 8 is the sixteenth note, 24 / 4 = 6 clocks.
    EXPECT_EQ(p->quantizeClocks.GetValue(), 6);
    // The bubble blower's grid behaves differently: choosing there keeps the current preset.
    EXPECT_EQ(c->GetCurrentPreset(), -1) << "the grid is an edit of the patch";
    Choose(e->QuantComboBox, 0);
    // Only the value is checked this time, as no preset is current after the choice before.
    EXPECT_EQ(p->quantizeClocks.GetValue(), 0);

    // Starts near the bottom of the track and goes up 50 pixels, so the feedback has to leave
    // zero.
    edtest::DragVertically(e->FeedbackSlider, 17, 100, 50);
    EXPECT_GT(p->feedback.GetValue(), 0.0);
    // The property takes the slider's own value, with no rounding on the way.
    EXPECT_DOUBLE_EQ(p->feedback.GetValue(), e->FeedbackSlider->Value());
    // As typing would, this changes the text, and the whole number reaches the property at once.
    e->MaxGrainsNumberEdit->Edit().SetText("7");
    EXPECT_EQ(p->maxGrains.GetValue(), 7);
}
