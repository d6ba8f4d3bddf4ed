// The loop player's editor: the file chosen in the dialog, the bars, the
// phase and the check boxes.
#include <gtest/gtest.h>

#include "app/SoundFilePaths.h"
#include "modules/loopplayer/LoopPlayerFrm.h"
#include "modules/loopplayer/SWLoopPlayer.h"
#include "platform/forms/SpeedButton.h"
#include "tests/modules/common/SampleEditorFixture.h"
#include "tests/modules/common/WaveFiles.h"

using namespace edtest;

namespace {
class LoopPlayerFormTest : public SampleEditorFixture {
protected:
    // The base SetUp must run first, since the player is created in its doc. p is c's own
    // processor, so a value set through p is what the editor shows.
    void SetUp() override {
        SampleEditorFixture::SetUp();
        c = doc->CreateContraptionByType("LoopPlayer");
        p = static_cast<SWLoopPlayer*>(c->GetProcessor());
    }
    TLoopPlayerForm* Open() { return OpenAs<TLoopPlayerForm>(c); }

    SWContraption* c = nullptr;
    SWLoopPlayer* p = nullptr;
};
}  // namespace

TEST_F(LoopPlayerFormTest, OpensShowingTheValuesAndWritesNothingBack) {
    p->barCount.SetValue(0);  // as a document may hold it
    p->phase.SetValue(-3);
    p->stretch.SetValue(false);
    // Marked saved only after the values are set, so that IsModified at the end reports what
    // opening the editor did and nothing else.
    MarkSaved();
    TLoopPlayerForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FileNamePanel->Caption(), " !") << "no file";
    EXPECT_EQ(e->FileNamePanel->Left(), 25);
    EXPECT_TRUE(e->OpenButton->HasGlyph());
    EXPECT_FALSE(e->StretchCheckBox->Checked());
    EXPECT_EQ(e->PhaseNumberEdit->Value(), -3.0);
    EXPECT_EQ(e->BarsNumberEdit->Min(), 1.0);
    EXPECT_EQ(e->BarsNumberEdit->Max(), 32.0);
    EXPECT_EQ(e->PhaseNumberEdit->Min(), -512.0);
    // The stored 0 lies below the edit's minimum of 1. An editor that wrote the limited value back
    // would make it 1 and change the document merely by being opened.
    EXPECT_EQ(p->barCount.GetValue(), 0) << "showing a value never writes it";
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(LoopPlayerFormTest, TheFileIsChosenInTheDialogAndStoredRelative) {
    testkit::WriteWave(tmp.Path("loop.wav"), 44100, 2, 100, [](unsigned, int) { return 0; });
    TLoopPlayerForm* e = Open();
    // Storing makes preset 0 current, so a handler that cleared the preset would show as -1
    // further down.
    c->StorePreset(0);
    // The dialog's reply is set up before the click that opens it. A cancelled dialog still counts
    // as a request but leaves the file name empty.
    files.Cancel();
    ClickOn(e->OpenButton);
    EXPECT_EQ(p->file.GetValue(), "");
    files.Answer(tmp.Path("loop.wav"));
    ClickOn(e->OpenButton);
    ASSERT_EQ(files.requests().size(), 2u);
    const plat::FileDialogRequest asked = files.requests()[1];
    EXPECT_EQ(asked.title, "Select a Soundfile...");
    EXPECT_EQ(asked.filter, "Wave file (*.wav)|*.wav");
    EXPECT_EQ(asked.defaultExt, "wav");
    EXPECT_EQ(p->file.GetValue(), "loop.wav") << "relative to the sound-file folder";
    p->Process();
    ASSERT_NE(p->GetSample(), nullptr) << "the processor has it at its next block";
    EXPECT_EQ(p->GetSample()->frames, 100u);
    EXPECT_EQ(e->FileNamePanel->Caption(), "loop.wav");
    EXPECT_EQ(GetLastSoundFileDir(), tmp.str());
    EXPECT_EQ(c->GetCurrentPreset(), 0) << "the loop player's own handlers keep the preset";

    // The next time the dialog starts at the file; a file that went away is marked.
    files.Cancel();
    ClickOn(e->OpenButton);
    EXPECT_EQ(files.requests()[2].fileName, tmp.Path("loop.wav"));
    std::filesystem::remove(tmp.Path("loop.wav"));
    // The stored name stays as it was; the refresh finds the file missing and adds the mark to the
    // caption.
    e->UpdateAllControls(true);
    EXPECT_EQ(e->FileNamePanel->Caption(), "loop.wav !");
}

TEST_F(LoopPlayerFormTest, BarsPhaseStretchAndMute) {
    TLoopPlayerForm* e = Open();
    c->StorePreset(0);
    e->BarsNumberEdit->Edit().SetText("4");
    EXPECT_EQ(p->barCount.GetValue(), 4);
    e->PhaseNumberEdit->Edit().SetText("-12");
    EXPECT_EQ(p->phase.GetValue(), -12);
    ClickOn(e->StretchCheckBox);
    EXPECT_FALSE(p->stretch.GetValue());
    // Checked before the mute click because that click sets the current preset to -1, which would
    // hide whether one of the three edits above had cleared it.
    EXPECT_EQ(c->GetCurrentPreset(), 0);
    ClickOn(e->MuteCheckBox);
    EXPECT_TRUE(p->mute.GetValue()) << "checked is muted";
    EXPECT_EQ(c->GetCurrentPreset(), -1) << "the bound check box clears the preset";
}
