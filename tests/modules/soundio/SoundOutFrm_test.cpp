// The SoundOut editor: choosing the file, the record and punch modes, the
// timed duration (kept as entered), record, play and stop; a file it cannot use.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>

#include "controls/KWNumberEdit.h"
#include "core/document/SWDocument.h"
#include "core/patch/SWSoundOut.h"
#include "core/signal/MGDynSigContext.h"
#include "modules/ModuleMakers.h"
#include "modules/soundio/SoundOutFrm.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Labels.h"
#include "platform/forms/SpeedButton.h"
#include "platform/seams/file_dialogs.h"
#include "tests/app/EditorFixture.h"
#include "tests/modules/common/WaveFiles.h"

using namespace edtest;

namespace {
// Drives the SoundOut editor together with the recorder behind it. A click on record or play
// leaves a request with the processor, and the recorder's state is checked after blocks have been
// run by hand, so the tests alternate clicks with processed blocks. The form learns of a finished
// recording through its timer handler, which the tests call themselves. Each file choice needs its
// dialog answer queued first.
class SoundOutFormTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
        c = doc->CreateContraptionByType("SoundOut");
        out = static_cast<SWSoundOut*>(c->GetProcessor());
    }
    TSoundOutForm* Open() { return OpenAs<TSoundOutForm>(c); }
    // Runs the document's signal processing synchronously, so the recorder moves on by a known
    // number of blocks and no test has to wait for real time.
    void Blocks(int n) {
        for (int i = 0; i < n; ++i) doc->ProcessBlock();
    }

    plat::ScriptedFileDialogs files;
    // Members are destroyed in reverse order, so this one goes before the script it was given.
    plat::ScopedFileDialogs useFiles{files};
    SWContraption* c = nullptr;
    SWSoundOut* out = nullptr;
};
}  // namespace

TEST_F(SoundOutFormTest, WithoutAFileOnlyTheFileCanBeChosen) {
    TSoundOutForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->RecModeComboBox->Item(1), "Overwrite");
    EXPECT_EQ(e->PunchModeComboBox->Item(1), "SoundIn Sync");
    EXPECT_EQ(e->RecModeComboBox->ItemIndex(), 0);
    EXPECT_EQ(e->PunchModeComboBox->ItemIndex(), 0);
    // Everything that needs a usable file starts disabled; only the open button offers a way on.
    for (TControl* k : std::initializer_list<TControl*>{e->PlayStopButton, e->RecordStopButton, e->RecModeComboBox,
                                                        e->PunchModeComboBox, e->RecDurationNumberEdit, e->SecsLabel})
        EXPECT_FALSE(k->Enabled()) << k->Name();
    EXPECT_TRUE(e->OpenButton->Enabled());
    EXPECT_EQ(e->PlayGlyph(), "PLAY");
    EXPECT_EQ(e->RecordGlyph(), "RECORD");

    // A file that cannot be made: said so, the controls stay off.
    files.Answer(tmp.Path("no/such/folder/x.wav"));
    ClickOn(e->OpenButton);
    EXPECT_EQ(files.requests()[0].title, "Save Soundfile as...");
    // A bit test: the overwrite prompt must not be among the options the dialog is opened with.
    EXPECT_EQ(files.requests()[0].options & plat::ofOverwritePrompt, 0u);
    // The folder does not exist, so the file cannot be created and the recorder stays without one,
    // with a single message shown.
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kNoFile);
    EXPECT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(e->FileNamePanel->Caption(), "");
    EXPECT_FALSE(e->RecordStopButton->Enabled());
}

TEST_F(SoundOutFormTest, PunchModesAndTheTimedDuration) {
    TSoundOutForm* e = Open();
    files.Answer(tmp.Path("take.wav"));
    ClickOn(e->OpenButton);
    ASSERT_EQ(out->GetRecorderState(), SWSoundOut::kIdle);
    EXPECT_TRUE(e->PunchModeComboBox->Enabled());
    EXPECT_EQ(e->FileNamePanel->Caption(), tmp.Path("take.wav"));

    struct {
        int index;
        bool durationOn;
    } modes[] = {{2, true}, {0, false}, {1, false}, {2, true}};
    // Only punch mode 2 uses the timed duration. The table starts and ends with it, which checks
    // that the field comes back on after being off and leaves it enabled for the text typed below.
    for (auto m : modes) {
        e->PunchModeComboBox->SetItemIndex(m.index);
        e->PunchModeComboBoxChange();
        EXPECT_EQ(out->punchMode.GetValue(), m.index);
        EXPECT_EQ(e->RecDurationNumberEdit->Enabled(), m.durationOn) << m.index;
        EXPECT_EQ(e->SecsLabel->Enabled(), m.durationOn) << m.index;
    }
    e->RecDurationNumberEdit->Edit().SetText("0.5");
    EXPECT_EQ(out->recordDuration.GetValue(), 0.5) << "half a second stays half a second";
    // The refresh writes the property back into the field, so a value rounded on either way would
    // no longer be 0.5.
    e->UpdateAllControls(true);
    EXPECT_EQ(e->RecDurationNumberEdit->Value(), 0.5);

    e->RecModeComboBox->SetItemIndex(1);
    e->RecModeComboBoxChange();
    EXPECT_EQ(out->fileMode.GetValue(), 1);
    EXPECT_EQ(c->GetCurrentPreset(), -1);
}

TEST_F(SoundOutFormTest, RecordThenPlayBack) {
    TSoundOutForm* e = Open();
    files.Answer(tmp.Path("take.wav"));
    ClickOn(e->OpenButton);

    ClickOn(e->RecordStopButton);
    // The action is set by the click itself, and the form locks the other controls at once, before
    // any block has run.
    EXPECT_EQ(out->action.GetValue(), 2);
    EXPECT_EQ(e->RecordGlyph(), "STOP");
    EXPECT_FALSE(e->PlayStopButton->Enabled());
    EXPECT_FALSE(e->RecModeComboBox->Enabled());
    EXPECT_FALSE(e->OpenButton->Enabled()) << "no new file while recording";
    EXPECT_TRUE(e->Timer1->Enabled());
    Blocks(200);
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kRecording);
    // Stopping takes three steps: the click asks for it, the next block brings the recorder to
    // idle, and the timer handler then restores the buttons and switches the timer off.
    ClickOn(e->RecordStopButton);
    Blocks(1);
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kIdle);
    e->Timer1Timer();
    EXPECT_EQ(e->RecordGlyph(), "RECORD");
    EXPECT_TRUE(e->PlayStopButton->Enabled());
    EXPECT_TRUE(e->OpenButton->Enabled());
    EXPECT_FALSE(e->Timer1->Enabled());
    // The figure fits blocks of 256 frames: 200 of them are 51200 frames, and 51200 / 44100 is
    // 1.161 seconds.
    EXPECT_EQ(e->DurationLabel->Caption(), "duration: 1.16 (sec)") << "200 blocks";

    ClickOn(e->PlayStopButton);
    EXPECT_EQ(e->PlayGlyph(), "STOP");
    EXPECT_FALSE(e->RecordStopButton->Enabled());
    Blocks(2);
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kPlaying);
    ClickOn(e->PlayStopButton);
    // The picture changes with the click, while the recorder's state is looked at only after one
    // more block.
    EXPECT_EQ(e->PlayGlyph(), "PLAY");
    Blocks(1);
    EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kIdle);

    // With SoundIn sync the record button shows the armed state until the
    // punch-in.
    e->PunchModeComboBox->SetItemIndex(1);
    e->PunchModeComboBoxChange();
    // No block is run after this click, so the recorder has had no chance to punch in and the
    // button must show the waiting state.
    ClickOn(e->RecordStopButton);
    EXPECT_EQ(e->RecordGlyph(), "REC_PAUSED");
    EXPECT_TRUE(e->RecordPaused());
}

// A take it cannot record to or play (the user made it read-only, or it is a wave
// of another kind) greys play and record, which do nothing, and the editor says
// why: opened with a document, and chosen with the open button.
TEST_F(SoundOutFormTest, ATakeThatCannotBeUsedGreysPlayAndRecordAndSaysWhy) {
    namespace fs = std::filesystem;
    // Returns a zero sample whatever the two arguments are; the content of these waves does not
    // matter here, only their format and permissions.
    auto silence = [](unsigned, int) { return 0; };
    const std::string readOnly = testkit::WriteWave(tmp.Path("read-only.wav"), 44100, 2, 1000, silence);
    // Takes the write bits from owner, group and others and leaves the read bits alone, so the
    // file can still be opened for reading.
    fs::permissions(readOnly, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);
    struct Case {
        std::string path, why;
    };
    // Each file fails for one reason: its permissions, its rate of 48000, its single channel, or a
    // folder that does not exist. The text beside it is what the duration label must show.
    const Case cases[] = {
        {readOnly, "The file is read-only."},
        {testkit::WriteWave(tmp.Path("48k.wav"), 48000, 2, 1000, silence), "Not a 16-bit stereo 44.1 kHz wave."},
        {testkit::WriteWave(tmp.Path("mono.wav"), 44100, 1, 1000, silence), "Not a 16-bit stereo 44.1 kHz wave."},
        {tmp.Path("no/such/folder/take.wav"), "The file cannot be written."},
    };
    // The buttons' own colours: the green of play, the red of record.
    auto coloured = [](TControl& button) {
        // A grey pixel has equal red, green and blue, so a single pixel where they differ is
        // enough to call the button coloured.
        const QImage shot = testwin::ClientPicture(button);
        for (int y = 0; y < shot.height(); ++y)
            for (int x = 0; x < shot.width(); ++x) {
                const QRgb p = shot.pixel(x, y);
                if (qRed(p) != qGreen(p) || qGreen(p) != qBlue(p)) return true;
            }
        return false;
    };
    // Starts with a usable take to show that enabled buttons do have colour; without this, finding
    // none on the greyed buttons would prove nothing.
    TSoundOutForm* e = Open();
    files.Answer(tmp.Path("take.wav"));
    ClickOn(e->OpenButton);
    ASSERT_EQ(out->GetRecorderState(), SWSoundOut::kIdle);
    EXPECT_TRUE(coloured(*e->PlayStopButton));
    EXPECT_TRUE(coloured(*e->RecordStopButton));
    EXPECT_EQ(e->DurationLabel->Caption(), "duration: 0.00 (sec)");

    for (const Case& k : cases) {
        SCOPED_TRACE(k.path);
        // With a document.
        {
            // The path and the reset are applied under the signal context's lock, so no block that
            // holds it can run between them. The braces release it before the form is refreshed
            // and blocks are processed.
            std::lock_guard<MGDynSigContext> lock(doc->GetContext());
            out->outputFile.SetValue(k.path);
            out->Reset();
        }
        c->RefreshForm();
        ASSERT_EQ(out->GetRecorderState(), SWSoundOut::kNoFile);
        EXPECT_EQ(e->FileNamePanel->Caption(), k.path);
        EXPECT_EQ(e->DurationLabel->Caption(), k.why);
        // Both buttons are also clicked while disabled, and the blocks run afterwards would let a
        // request that slipped through reach the recorder.
        for (TSpeedButton* b : {e->PlayStopButton, e->RecordStopButton}) {
            EXPECT_FALSE(b->Enabled()) << b->Name();
            EXPECT_FALSE(coloured(*b)) << b->Name() << " looks greyed";
            ClickOn(b);
        }
        Blocks(2);
        EXPECT_EQ(out->GetRecorderState(), SWSoundOut::kNoFile) << "neither button does a thing";

        // Chosen with the open button.
        messages.clear();
        // Messages were cleared just before, so the count of one below covers this choice alone
        // and not the earlier cases.
        files.Answer(k.path);
        ClickOn(e->OpenButton);
        EXPECT_EQ(e->DurationLabel->Caption(), k.why);
        EXPECT_FALSE(e->PlayStopButton->Enabled());
        EXPECT_FALSE(e->RecordStopButton->Enabled());
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].text, "The file \"" + k.path + "\" cannot be recorded to or played. " + k.why);
    }
    EXPECT_TRUE(fs::exists(readOnly)) << "the read-only take is left as it was";
    // A 44-byte wave header plus 1000 frames of two 16-bit channels, 4000 bytes: nothing was added
    // or cut.
    EXPECT_EQ(fs::file_size(readOnly), 44u + 4000u);
}
