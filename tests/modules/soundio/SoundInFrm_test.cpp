// The SoundIn editor: device or file, choosing the file (a bad one is
// refused and the old one stays), play and pause, position, loop settings.
#include <gtest/gtest.h>

#include <fstream>
#include <vector>

#include "controls/KWNumberEdit.h"
#include "core/document/SWWaveOutFile.h"
#include "core/patch/SWSoundIn.h"
#include "modules/ModuleMakers.h"
#include "modules/soundio/SoundInFrm.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Labels.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/TrackBar.h"
#include "platform/seams/file_dialogs.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {
// Drives the SoundIn editor by clicks, typed text and direct calls to its handlers, then compares
// the controls with the processor's properties. The fixture makes one SoundIn contraption and
// keeps both it and its processor, so a test can change a property behind the form and see whether
// the form follows. File dialogs are scripted: an answer or a cancel has to be queued before the
// open button is clicked.
class SoundInFormTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
        c = doc->CreateContraptionByType("SoundIn");
        in = static_cast<SWSoundIn*>(c->GetProcessor());
    }
    TSoundInForm* Open() { return OpenAs<TSoundInForm>(c); }
    // A stereo wave file of `frames` frames.
    std::string Wave(const char* name, unsigned frames) {
        // Samples are interleaved, hence two per frame, all at the constant 1000. The writer is
        // destroyed when the function returns, before the caller hands the path to the form.
        const std::string path = tmp.Path(name);
        SWWaveOutFile f(path, 44100, 2, true);
        std::vector<std::int16_t> s(2 * frames, 1000);
        f.Write(s.data(), frames);
        return path;
    }
    // The controls that are expected to go on and off together with the input file check box.
    std::vector<TControl*> FileControls(TSoundInForm* e) {
        return {e->Label1,         e->TrackBar1, e->DurationLabel,  e->RewindCheckBox, e->LoopCheckBox,   e->Label4,
                e->PlayStopButton, e->FileNamePanel, e->OpenButton, e->DelayLabel,     e->DelayNumberEdit};
    }

    plat::ScriptedFileDialogs files;
    // Declared after the script it is given, so it is destroyed first and the script outlives it.
    plat::ScopedFileDialogs useFiles{files};
    SWContraption* c = nullptr;
    SWSoundIn* in = nullptr;
};
}  // namespace

TEST_F(SoundInFormTest, DeviceOrFileSwitchesTheFileControls) {
    TSoundInForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->UseInputFileCheckBox->Caption(), "Use Input File");
    EXPECT_FALSE(e->UseInputFileCheckBox->Checked());
    EXPECT_EQ(e->PlayGlyph(), "PLAY");
    EXPECT_EQ(e->DurationLabel->Caption(), "duration: 0.00 (sec)");
    for (TControl* k : FileControls(e)) EXPECT_FALSE(k->Enabled()) << k->Name();

    // Storing makes preset 0 the current one, which gives the check after the click something to
    // lose.
    c->StorePreset(0);
    ClickOn(e->UseInputFileCheckBox);
    EXPECT_FALSE(in->useADC.GetValue());
    for (TControl* k : FileControls(e)) EXPECT_TRUE(k->Enabled()) << k->Name();
    EXPECT_EQ(c->GetCurrentPreset(), 0) << "switching to the file keeps the preset";

    // Unchecking while the file plays stops it.
    in->fileIsGood.SetValue(true);
    // No file is opened in this test, so the flag that marks the file as good was set by hand
    // before playing.
    ClickOn(e->PlayStopButton);
    EXPECT_TRUE(in->active.GetValue());
    EXPECT_EQ(e->PlayGlyph(), "PAUSE");
    EXPECT_TRUE(e->Timer1->Enabled());
    // One click has to do two things: stop the playback and hand the input back to the device.
    ClickOn(e->UseInputFileCheckBox);
    EXPECT_FALSE(in->active.GetValue());
    EXPECT_TRUE(in->useADC.GetValue());
    EXPECT_EQ(e->PlayGlyph(), "PLAY");
    for (TControl* k : FileControls(e)) EXPECT_FALSE(k->Enabled()) << k->Name();
}

TEST_F(SoundInFormTest, ChoosingAFileAndABadOne) {
    TSoundInForm* e = Open();
    ClickOn(e->UseInputFileCheckBox);
    // 44100 frames at 44100 Hz make exactly one second, the 1.00 expected in the duration label.
    const std::string good = Wave("one.wav", 44100);
    files.Answer(good);
    // Choosing a file, unlike switching to file input, leaves the current preset: it goes from 0
    // to -1 below.
    c->StorePreset(0);
    ClickOn(e->OpenButton);
    // Asserted, not just expected, because the next lines index the first request.
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_EQ(files.requests()[0].title, "Select a Soundfile...");
    EXPECT_EQ(files.requests()[0].filter, "Wave file (*.wav)|*.wav");
    EXPECT_EQ(in->inputFile.GetValue(), good);
    EXPECT_TRUE(in->fileIsGood.GetValue());
    EXPECT_EQ(e->FileNamePanel->Caption(), good);
    EXPECT_EQ(e->DurationLabel->Caption(), "duration: 1.00 (sec)");
    EXPECT_TRUE(e->PlayStopButton->Enabled());
    EXPECT_EQ(c->GetCurrentPreset(), -1);

    // A file that is no wave file: said so, and the old one is back.
    const std::string bad = tmp.Path("bad.wav");
    { std::ofstream(bad) << "not a wave file"; }
    files.Answer(bad);
    ClickOn(e->OpenButton);
    EXPECT_EQ(files.requests().back().fileName, good) << "the dialog starts at the current file";
    // The good file raised no message, so the single one here belongs to the bad file, and it must
    // name that file's path.
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_NE(messages.shown()[0].text.find(bad), std::string::npos);
    EXPECT_EQ(in->inputFile.GetValue(), good);
    EXPECT_TRUE(in->fileIsGood.GetValue());
    EXPECT_EQ(e->FileNamePanel->Caption(), good);
    EXPECT_EQ(e->DurationLabel->Caption(), "duration: 1.00 (sec)");
    EXPECT_TRUE(e->PlayStopButton->Enabled());

    // Cancelled: nothing changes.
    files.Cancel();
    ClickOn(e->OpenButton);
    EXPECT_EQ(in->inputFile.GetValue(), good);
}

TEST_F(SoundInFormTest, PositionLoopAndDelay) {
    TSoundInForm* e = Open();
    ClickOn(e->UseInputFileCheckBox);
    // No duration: the bar stands at 0, and moving it sets nothing.
    e->Timer1Timer();
    EXPECT_EQ(e->TrackBar1->Position(), 0);
    e->TrackBar1->SetPosition(5000);
    // The handler is called directly after the position is set, standing for the user's move of
    // the bar.
    e->TrackBar1Change();
    EXPECT_EQ(in->location.GetValue(), 0.0);

    in->duration.SetValue(2000.0);
    in->location.SetValue(500.0);
    e->Timer1Timer();
    // The bar spans 10000 steps over the duration: 500 of 2000 is a quarter, so 2500. The way back
    // below takes step 5000, one half, to 1000.
    EXPECT_EQ(e->TrackBar1->Position(), 2500);
    e->TrackBar1->SetPosition(5000);
    e->TrackBar1Change();
    EXPECT_DOUBLE_EQ(in->location.GetValue(), 1000.0);

    ClickOn(e->LoopCheckBox);
    EXPECT_TRUE(in->loop.GetValue());
    ClickOn(e->RewindCheckBox);
    EXPECT_TRUE(in->autoRewind.GetValue());
    e->DelayNumberEdit->Edit().SetText("2.5");
    // The field is in seconds and the property in milliseconds, so 2.5 becomes 2500, and the 12000
    // set below shows as 12.
    EXPECT_DOUBLE_EQ(in->loopDelay.GetValue(), 2500.0);
    EXPECT_EQ(c->GetCurrentPreset(), -1);

    // A refresh shows the values.
    in->loopDelay.SetValue(12000.0);
    in->loop.SetValue(false);
    // The properties were set without going through the form, so the controls are brought up to
    // date by this call.
    e->UpdateAllControls(true);
    EXPECT_DOUBLE_EQ(e->DelayNumberEdit->Value(), 12.0);
    EXPECT_FALSE(e->LoopCheckBox->Checked());
}
