// The test generator's editor, opened in a properties pane: its controls,
// its presets (stored, recalled, cut and pasted as text) and Set Value.
#include <gtest/gtest.h>

#include <cmath>

#include "controls/KWDWKnob.h"
#include "modules/ModuleMakers.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "modules/testgen/TestGenFrm.h"
#include "platform/forms/Labels.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {
class TestGenFormTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
        c = doc->CreateContraptionByType("TestGen");
        g = static_cast<SWTestSignalGenerator*>(c->GetProcessor());
    }
    TTestGenForm* Open() { return OpenAs<TTestGenForm>(c); }

    SWContraption* c = nullptr;
    SWTestSignalGenerator* g = nullptr;
};
}  // namespace

TEST_F(TestGenFormTest, OpensWithItsControlsShowingTheValues) {
    g->amplitude.SetValue(0.5);
    g->frequency.SetValue(1000.0);
    MarkSaved();
    TTestGenForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption(), "TestGen_1");
    EXPECT_EQ(e->FormLabel->Caption(), "TestGen_1");
    EXPECT_EQ(e->ClientWidth() / 10, 182 / 10) << "about the form's 182 x 73, on the grid";
    EXPECT_EQ(e->Width() % 10, 0);
    EXPECT_EQ(e->SineRadioButton->Caption(), "Sine");
    EXPECT_EQ(e->NoiseRadioButton->Caption(), "Noise");
    EXPECT_EQ(e->Label2->Caption(), "(Hz)");
    EXPECT_EQ(e->Label1->Caption(), "Volume");
    EXPECT_EQ(e->VolumeKnob->Left(), 140);
    EXPECT_EQ(e->FrequencyEdit->Left(), 45);
    EXPECT_DOUBLE_EQ(e->VolumeKnob->Value(), 0.5);
    EXPECT_DOUBLE_EQ(e->FrequencyEdit->Value(), 1000.0);
    EXPECT_EQ(e->FrequencyEdit->Min(), 10.0);
    EXPECT_EQ(e->FrequencyEdit->Max(), 20000.0);
    EXPECT_TRUE(e->SineRadioButton->Checked());
    EXPECT_FALSE(e->NoiseRadioButton->Checked());
    EXPECT_FALSE(doc->IsModified()) << "opening is no edit";

    // The waveform as the notify binding shows it: 0 noise, anything else
    // but 1 neither button.
    struct {
        int waveform;
        bool sine, noise;
    } shown[] = {{0, false, true}, {2, false, false}, {1, true, false}};
    for (auto k : shown) {
        g->waveform.SetValue(k.waveform);
        e->UpdateAllControls(true);
        EXPECT_EQ(e->SineRadioButton->Checked(), k.sine) << k.waveform;
        EXPECT_EQ(e->NoiseRadioButton->Checked(), k.noise) << k.waveform;
    }
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(TestGenFormTest, MovingTheControlsSetsTheProperties) {
    TTestGenForm* e = Open();
    c->StorePreset(0);
    MarkSaved();
    ClickOn(e->NoiseRadioButton);
    EXPECT_EQ(g->waveform.GetValue(), 0);
    EXPECT_FALSE(e->SineRadioButton->Checked());
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    EXPECT_EQ(e->PresetButton->Caption(), "--");
    EXPECT_TRUE(doc->IsModified());
    ClickOn(e->SineRadioButton);
    EXPECT_EQ(g->waveform.GetValue(), 1);

    // Both unchecked (a document's Waveform 2): a click on Sine gives the sine.
    g->waveform.SetValue(2);
    e->UpdateAllControls(true);
    ClickOn(e->SineRadioButton);
    EXPECT_EQ(g->waveform.GetValue(), 1);

    DragVertically(e->VolumeKnob, 17, 30, 10);
    EXPECT_GT(g->amplitude.GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(g->amplitude.GetValue(), e->VolumeKnob->Value());
    e->FrequencyEdit->Edit().SetText("1234");
    EXPECT_DOUBLE_EQ(g->frequency.GetValue(), 1234.0);
    // The processor hears of it at its next block.
    EXPECT_TRUE(g->frequency.IsChanged());
}

// Presets from the header: stored and recalled on the grid, cut as text to
// the clipboard and pasted into another slot.
TEST_F(TestGenFormTest, PresetsFromTheHeader) {
    TTestGenForm* e = Open();
    g->amplitude.SetValue(0.5);
    g->frequency.SetValue(1000.0);
    g->waveform.SetValue(0);
    e->UpdateAllControls(true);
    std::string offered;
    WithPresetMenu(e, [&](TPresetMenuForm& m) { SlotCommand(m, 2, m.StoreItem, &offered); });
    EXPECT_EQ(offered, "Recall- Store+ Clear- Cut- Copy- Paste- ") << "an empty slot, nothing to paste";
    EXPECT_TRUE(c->IsPresetStored(1));
    EXPECT_EQ(e->PresetButton->Caption(), "2");
    EXPECT_FALSE(e->PresetButton->Down()) << "released after the grid";

    ClickOn(e->SineRadioButton);
    e->FrequencyEdit->Edit().SetText("300");
    EXPECT_EQ(e->PresetButton->Caption(), "--");
    MarkSaved();
    WithPresetMenu(e, [&](TPresetMenuForm& m) { ClickSlot(m, 2); });
    EXPECT_EQ(g->frequency.GetValue(), 1000.0);
    EXPECT_EQ(g->waveform.GetValue(), 0);
    EXPECT_DOUBLE_EQ(e->FrequencyEdit->Value(), 1000.0);
    EXPECT_TRUE(e->NoiseRadioButton->Checked());
    EXPECT_EQ(c->GetCurrentPreset(), 1) << "the recalled preset stays current after the refresh";
    EXPECT_EQ(e->PresetButton->Caption(), "2");

    // Cut: the preset as text on the clipboard, the slot empty.
    offered.clear();
    WithPresetMenu(e, [&](TPresetMenuForm& m) { SlotCommand(m, 2, m.CutItem, &offered); });
    EXPECT_EQ(offered, "Recall+ Store+ Clear+ Cut+ Copy+ Paste- ");
    EXPECT_EQ(clipboard.GetText(), "preset: TestGen { 0.5, 1000, 0 }");
    EXPECT_FALSE(c->IsPresetStored(1));
    EXPECT_EQ(e->PresetButton->Caption(), "--");
    // Paste into slot 5, and recall it after a change.
    offered.clear();
    WithPresetMenu(e, [&](TPresetMenuForm& m) { SlotCommand(m, 5, m.PasteItem, &offered); });
    EXPECT_EQ(offered, "Recall- Store+ Clear- Cut- Copy- Paste+ ");
    EXPECT_TRUE(c->IsPresetStored(4));
    g->amplitude.SetValue(0.1);
    c->ClearCurrentPreset();
    WithPresetMenu(e, [&](TPresetMenuForm& m) { ClickSlot(m, 5); });
    EXPECT_DOUBLE_EQ(g->amplitude.GetValue(), 0.5);
    EXPECT_DOUBLE_EQ(e->VolumeKnob->Value(), 0.5);
    EXPECT_EQ(e->PresetButton->Caption(), "5");

    // Text of another type is no preset of this one.
    clipboard.SetText("preset: TestGenX { 1, 2, 3 }");
    offered.clear();
    WithPresetMenu(e, [&](TPresetMenuForm& m) { SlotCommand(m, 6, nullptr, &offered); m.Hide(); });
    EXPECT_EQ(offered, "Recall- Store+ Clear- Cut- Copy- Paste- ");

    // A press outside the grid closes it with nothing done.
    MarkSaved();
    WithPresetMenu(e, [&](TPresetMenuForm& m) { ClickOn(&m, mbLeft, -5, -5); });
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(e->PresetButton->Down());
    EXPECT_EQ(e->PresetButton->Caption(), "5");
}

// Set Value on the volume knob: in decibels; the knob shows it, the
// document is modified, the current preset stays.
TEST_F(TestGenFormTest, SetValueOnTheVolumeKnob) {
    c->StorePreset(3);
    TTestGenForm* e = Open();
    MarkSaved();
    bool offered = false;
    AnswerSetValue("-6", "", true);
    PopupChoose(e->VolumeKnob, "Set Value...", &offered);
    EXPECT_TRUE(offered);
    EXPECT_NEAR(g->amplitude.GetValue(), std::pow(10.0, -6.0 / 20.0), 1e-9);
    EXPECT_DOUBLE_EQ(e->VolumeKnob->Value(), g->amplitude.GetValue());
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(c->GetCurrentPreset(), 3);
    EXPECT_EQ(e->PresetButton->Caption(), "4");
    // The dialog showed the parameter and its range.
    TSetValueForm& f = TSetValueForm::Instance();
    EXPECT_EQ(f.ParameterNameLabel->Caption(), "TestGen_1.Amplitude");
    EXPECT_EQ(f.PrimaryValueLabel->Caption(), "Value:");
    EXPECT_EQ(f.PrimaryUnitsLabel->Caption(), "dB");
    EXPECT_FALSE(f.SecondaryValueEdit->Visible());

    // On the frequency edit "Set Value..." is not offered.
    PopupChoose(e->FrequencyEdit, "", &offered);
    EXPECT_FALSE(offered);
}
