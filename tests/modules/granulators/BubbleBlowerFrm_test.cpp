// The bubble blower's editor in a properties pane: the file with its open button, its columns
// of sliders bound to the ranges, the most grains and the quantize grid.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/SoundFilePaths.h"
#include "controls/KWDWSlider.h"
#include "controls/KWNumberEdit.h"
#include "controls/KWRangeSlider.h"
#include "controls/toolbars/DockKitButtons.h"
#include "modules/granulators/BubbleBlowerFrm.h"
#include "modules/granulators/SWBubbleBlower.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Labels.h"
#include "platform/seams/file_dialogs.h"
#include "tests/modules/EffectEditor.h"
#include "tests/modules/granulators/GrainFormKit.h"
#include "tests/modules/common/WaveFiles.h"

using namespace fxtest;

namespace {

// The program's sound-file folders are one search folder in the test's own folder.
class BubbleBlowerFormTest : public ModuleEditorTest<SWBubbleBlower, TBubbleBlowerForm> {
protected:
    // The name picks the module that the fixture puts in the patch, and it returns in the editor's
    // caption as BubbleBlower_1.
    BubbleBlowerFormTest() : ModuleEditorTest("BubbleBlower") {}
    void SetUp() override {
        // The base fixture comes first. The search folders are then saved before they are
        // replaced, because SetFolders changes a list that outlives the test.
        ModuleEditorTest::SetUp();
        savedFolders_ = SoundFilePaths().Folders();
        std::filesystem::create_directories(tmp.Path("Sounds/Drums"));
        // Only Sounds is searched. A file at Sounds/Drums/kick.wav can therefore be stored as
        // Drums/kick.wav, while a file beside Sounds has no such short name.
        SoundFilePaths().SetFolders({tmp.Path("Sounds")});
    }
    void TearDown() override {
        // The editor and the patch are taken down while the test's folders still apply; the shared
        // list and the last folder are put back after that.
        ModuleEditorTest::TearDown();
        SoundFilePaths().SetFolders(savedFolders_);
        SetLastSoundFileDir("");
    }
    // Writes 2000 mono frames of a sawtooth under Sounds and returns the full path. The peak is
    // 999 * 20 = 19980, which fits 16-bit samples. A folder in the name must exist already, as
    // SetUp sees to for Drums.
    std::string Wave(const std::string& name) {
        return testkit::WriteWave(tmp.Path("Sounds/" + name), 44100, 1, 2000,
                                  [](unsigned i, int) { return int(i % 1000) * 20; });
    }

    // Declared before useFiles, which holds on to it: members are built in this order and
    // destroyed in reverse, so the script outlasts its installation.
    plat::ScriptedFileDialogs files;
    plat::ScopedFileDialogs useFiles{files};

private:
    std::vector<std::string> savedFolders_;
};

}  // namespace

TEST_F(BubbleBlowerFormTest, OpensWithItsControlsShowingTheValues) {
    // The values are set before the editor opens, so the checks below show that opening alone
    // brings them into the controls.
    p->inskip.SetValue(100.0f, 2000.0f);
    p->density.SetValue(50.0);
    p->quantizeClocks.SetValue(16);
    // Setting properties may count as an edit. Marking the patch saved here makes the later
    // IsModified check speak of the opening only.
    MarkSaved();
    TBubbleBlowerForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption(), "BubbleBlower_1");

    grantest::ExpectColumns({
        {e->AmpSlider, e->Label2, "Amp", 5, 35},          {e->PanSlider, e->Label3, "Pan", 43, 35},
        {e->DelaySlider, e->InskipLabel, "Inskip", 81, 35}, {e->PitchSlider, e->Label4, "Trans", 119, 45},
        {e->DensitySlider, e->Label5, "Density", 164, 35}, {e->QuantSlider, e->Label13, "Quant", 204, 35},
        {e->GDurSlider, e->Label6, "GDur", 243, 35},       {e->TrapFactSlider, e->Label7, "Shape", 281, 35},
        {e->SkewSlider, e->Label9, "Skew", 319, 45},
    });
    // With the height of 111 that ExpectColumns demands, the sliders end at 65 + 111 = 176, two
    // pixels above the most-grains field at 178.
    EXPECT_EQ(e->AmpSlider->Top(), 65);
    EXPECT_EQ(e->Label8->Caption(), "File:");
    // The rectangle gives left, top, right and bottom, so the panel covers 25 to 311 across and
    // leaves four pixels before the button at 315.
    EXPECT_EQ(e->FileNamePanel->BoundsRect(), (TRect{25, 21, 25 + 286, 21 + 20}));
    EXPECT_EQ(e->FileNamePanel->Alignment(), taLeftJustify);
    EXPECT_EQ(e->FileNamePanel->BevelOuter(), bvLowered);
    EXPECT_EQ(e->OpenButton->BoundsRect(), (TRect{315, 21, 315 + 21, 21 + 20}));
    EXPECT_FALSE(e->OpenButton->Glyph().Empty());
    EXPECT_EQ(e->Label12->Caption(), "Max Grains:");
    EXPECT_LT(e->Label12->Left() + e->Label12->Width(), e->MaxGrainsNumberEdit->Left());
    EXPECT_EQ(e->MaxGrainsNumberEdit->BoundsRect(), (TRect{162, 178, 162 + 44, 178 + 21})) << "wide enough for \"20\"";
    EXPECT_EQ(e->MaxGrainsNumberEdit->Edit().Text(), "20") << "a whole number, as the field writes one";
    EXPECT_EQ(e->QuantComboBox->Left(), 209);

    EXPECT_EQ(e->PitchSlider->Scale(), rscOctave);
    EXPECT_EQ(e->PitchSlider->Ticks(), std::vector<double>{1.0});
    EXPECT_EQ(e->SkewSlider->Ticks(), std::vector<double>{0.5});
    // Density is one value, not a range, so its slider has a single Value and a scale constant of
    // another family than the range sliders' rsc names.
    EXPECT_EQ(e->DensitySlider->Scale(), scLogarithmic);
    EXPECT_EQ(e->DensitySlider->Min(), 0.1);
    EXPECT_EQ(e->DensitySlider->Max(), 2000.0);
    EXPECT_EQ(e->GDurSlider->Scale(), rscLogarithmic);
    EXPECT_EQ(e->DelaySlider->Max(), 15000.0);

    // The slider positions are compared within one or two percent; the number field further down
    // has to match exactly.
    EXPECT_NEAR(e->DelaySlider->Value0(), 100.0, 1.0);
    EXPECT_NEAR(e->DelaySlider->Value1(), 2000.0, 20.0);
    EXPECT_NEAR(e->DensitySlider->Value(), 50.0, 1.0);
    EXPECT_EQ(e->MaxGrainsNumberEdit->Value(), 20.0);
    ASSERT_EQ(e->QuantComboBox->ItemCount(), 12);
    // A quarter note counts 24 clocks and a triplet takes two thirds of that, so 16 clocks select
    // 1/4t.
    EXPECT_EQ(e->QuantComboBox->Text(), "1/4t");
    EXPECT_EQ(e->FileNamePanel->Caption(), " !") << "a new blower has no file";
    EXPECT_FALSE(doc->IsModified()) << "opening is no edit";

    // A stored name shows as stored, marked when it cannot be found.
    Wave("Drums/kick.wav");
    // The property is written behind the editor's back, so the panel is only checked after an
    // explicit update.
    p->file.SetValue("Drums/kick.wav");
    e->UpdateAllControls(true);
    EXPECT_EQ(e->FileNamePanel->Caption(), "Drums/kick.wav");
    // This file is never written, so the search fails and the mark follows the name.
    p->file.SetValue("Drums/gone.wav");
    e->UpdateAllControls(true);
    EXPECT_EQ(e->FileNamePanel->Caption(), "Drums/gone.wav !");
}

TEST_F(BubbleBlowerFormTest, TheOpenButtonHandsTheChosenFileToTheBlower) {
    TBubbleBlowerForm* e = Open();
    // Makes preset 3 the current one, so that a later change of the current preset would show.
    c->StorePreset(3);
    const std::string kick = Wave("Drums/kick.wav");
    // A path to a file is handed over, though no x.wav exists: its folder is what the dialog is
    // expected to start in.
    SetLastSoundFileDir(tmp.Path("Sounds/Drums/x.wav"));

    // Cancelled: nothing changes. Without a file the dialog starts in the last folder.
    files.Cancel();
    e->OpenButton->Click();
    // Stops the test here if no dialog was asked for, since the next line reads the first request.
    ASSERT_EQ(files.requests().size(), 1u);
    plat::FileDialogRequest r = files.requests()[0];
    EXPECT_EQ(r.kind, plat::FileDialogKind::Open);
    EXPECT_EQ(r.title, "Select a Soundfile...");
    EXPECT_EQ(r.filter, "Wave file (*.wav)|*.wav");
    EXPECT_EQ(r.defaultExt, "wav");
    EXPECT_EQ(r.options, unsigned(plat::ofFileMustExist | plat::ofPathMustExist));
    EXPECT_EQ(r.fileName, tmp.Path("Sounds/Drums") + "/*.wav");
    EXPECT_EQ(p->file.GetValue(), "");
    EXPECT_EQ(e->FileNamePanel->Caption(), " !");

    // Chosen: stored under its search folder, shown, and loaded at the next block; the
    // preset stays the current one.
    files.Answer(kick);
    e->OpenButton->Click();
    // The dialog answered with a full path; the part up to and including Sounds/ is dropped before
    // it is stored.
    EXPECT_EQ(p->file.GetValue(), "Drums/kick.wav");
    EXPECT_EQ(e->FileNamePanel->Caption(), "Drums/kick.wav");
    EXPECT_EQ(GetLastSoundFileDir(), tmp.Path("Sounds/Drums"));
    EXPECT_EQ(c->GetCurrentPreset(), 3);

    // With a file the dialog starts at it; the same file again loads nothing again.
    p->Process();
    // The address is kept to compare after the second choice: an equal pointer shows that the
    // sample was not replaced.
    const SWPcmSample* loaded = p->GetSample();
    ASSERT_NE(loaded, nullptr);
    files.Answer(kick);
    e->OpenButton->Click();
    // The stored name is relative, yet the dialog is given the full path that it resolves to.
    EXPECT_EQ(files.requests().back().fileName, kick);
    p->Process();
    EXPECT_EQ(p->GetSample(), loaded);

    // A file outside the search folders is stored by its whole path, and the blower plays it
    // from the next block on.
    std::filesystem::create_directories(tmp.Path("Elsewhere"));
    const std::string other = testkit::WriteWave(tmp.Path("Elsewhere/pad.wav"), 22050, 2, 3000,
                                                 [](unsigned i, int ch) { return int(i % 500) * (ch ? 30 : -30); });
    files.Answer(other);
    e->OpenButton->Click();
    EXPECT_EQ(p->file.GetValue(), other);
    EXPECT_EQ(e->FileNamePanel->Caption(), other);
    p->Process();
    ASSERT_NE(p->GetSample(), nullptr);
    // Two frames fewer than the 3000 written can be used as read positions.
    EXPECT_EQ(p->GetUsableFrames(), 2998);
    // The block's last sample is tested because frame 0 of this wave is 0 and the envelope starts
    // near nothing. At 22050 Hz and unchanged pitch a grain moves half a frame per sample, so
    // after 255 samples it reads near frame 127, well away from zero.
    EXPECT_NE(p->OutletSignal(0).Data()[MGBlockSize - 1], 0.0f) << "a grain starts at the block's first sample";
}

TEST_F(BubbleBlowerFormTest, TheControlsSetTheProperties) {
    TBubbleBlowerForm* e = Open();
    c->StorePreset(2);

    // The quantize grid is written without leaving the preset.
    Choose(e->QuantComboBox, 6);
    // Item 6 is an eighth note, half of the quarter's 24 clocks.
    EXPECT_EQ(p->quantizeClocks.GetValue(), 12);
    EXPECT_EQ(c->GetCurrentPreset(), 2);
    Choose(e->QuantComboBox, 0);
    EXPECT_EQ(p->quantizeClocks.GetValue(), 0);

    // The bound controls leave it through their bindings.
    edtest::DragVertically(e->DensitySlider, 17, 60, 20);
    EXPECT_GT(p->density.GetValue(), 10.0);
    EXPECT_DOUBLE_EQ(p->density.GetValue(), e->DensitySlider->Value());
    // No preset is current any more, unlike after the quantize choices above.
    EXPECT_EQ(c->GetCurrentPreset(), -1);

    const int between = e->DelaySlider->Height() / 2;
    p->inskip.SetValue(1000.0f, 3000.0f);
    // Moves the thumbs to the new range before the drag, which starts from where they stand.
    e->UpdateAllControls(true);
    edtest::DragVertically(e->DelaySlider, 17, between, between - 10);
    // Both ends have to rise. Dragging a single thumb would move one and leave the other at its
    // old value.
    EXPECT_GT(p->inskip.GetLow(), 1000.0f);
    EXPECT_GT(p->inskip.GetHigh(), 3000.0f);
    // Changing the text is enough: the property follows without a key press or the field losing
    // focus.
    e->MaxGrainsNumberEdit->Edit().SetText("4");
    EXPECT_EQ(p->maxGrains.GetValue(), 4);
}
