// The main window's link to the engine: audio and the clock from the Control
// menu and the transport bar, the meters, the time code and the CPU load, the
// MIDI controllers' changes reaching the editors, and the messages the engine
// posts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>

#include <regex>

#include "app/AudioStart.h"
#include "app/SettingsFrm2.h"
#include "core/patch/SWFormlessContraptionMakerTemplate.h"
#include "core/patch/SWMidiControlServer.h"
#include "core/patch/SWPropControllerTable.h"
#include "core/patch/SWPropertyController.h"
#include "core/patch/TContraptionFormState.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/StringGrid.h"
#include "platform/sync/Clock.h"
#include "platform/sync/Thread.h"
#include "tests/app/EditorFixture.h"
#include "tests/app/PatchWindowKit.h"
#include "tests/platform/WaitUntil.h"
#include "tests/platform/forms/TestWindows.h"

using edtest::ClickOn;
using patchwin::DevicePump;
using patchwin::PatchWindowTest;

namespace {

// Text drawn in red: smoothed glyphs show reddish pixels rather than pure red.
bool HasRed(TStatusBar& bar) {
    QImage img = testwin::ClientPicture(bar);
    TRect r = bar.PanelRect(0);
    for (int y = r.Top; y < r.Bottom; ++y)
        for (int x = r.Left; x < r.Right; ++x) {
            const QRgb p = img.pixel(x, y);
            if (qRed(p) >= 160 && qGreen(p) <= 90 && qBlue(p) <= 90) return true;
        }
    return false;
}

}  // namespace

TEST(TimeCode, BarsCountFromZeroAndBeatsFromOne) {
    const std::pair<std::int64_t, const char*> cases[] = {
        {0, "0 \xC2\xB7 1"},   {23, "0 \xC2\xB7 1"},  {24, "0 \xC2\xB7 2"},  {95, "0 \xC2\xB7 4"},
        {96, "1 \xC2\xB7 1"},  {7680, "80 \xC2\xB7 1"}, {-1, "-1 \xC2\xB7 4"}, {-96, "-1 \xC2\xB7 1"},
    };
    for (auto [ticks, text] : cases) EXPECT_EQ(TMainForm::TimeCodeText(ticks), text) << ticks;
}

TEST_F(PatchWindowTest, AudioAndTheClockPlayThePatchWithMetersTimeCodeAndCpuLoad) {
    SWContraption* gen = NewAt(20, 20, "TestGen");
    SWContraption* out = NewAt(20, 120, "SoundOut");
    Join(gen, 0, out, 0);
    Join(gen, 0, out, 1);
    DevicePump pump(wave_);

    // Play From Start with audio off switches audio on.
    f->PlayFromStartClick(nullptr);
    ASSERT_TRUE(RealTimeEngine->IsAudioEnabled());
    EXPECT_TRUE(doc->IsClockRunning());
    EXPECT_TRUE(f->PlayToolButton->Down());
    EXPECT_TRUE(f->PlayItem->Checked());
    EXPECT_TRUE(f->EnableAudioItem->Checked());
    EXPECT_TRUE(f->EnableAudioToolButton->Down());
    EXPECT_TRUE(f->MeterAndClockUpdate->Enabled());
    EXPECT_TRUE(f->CPULoadUpdate->Enabled());

    // The generator sounds its gain, 0.5: 16383 at the device.
    const float peak = 16383.0f / 32768.0f;
    ASSERT_TRUE(testkit::WaitUntil([&] {
        auto s = RealTimeEngine->GetMeterSnapshot();
        return s.position >= 96 && s.peaks[8][0] == peak;
    }));
    f->MeterAndClockUpdateTimer(nullptr);
    EXPECT_FLOAT_EQ(f->SoundOutMeter->GetValues(0), peak);
    EXPECT_FLOAT_EQ(f->SoundOutMeter->GetValues(1), peak);
    EXPECT_FLOAT_EQ(f->SoundInMeter->GetValues(0), 0.0f);
    std::smatch m;
    const std::string code = f->TimecodePanel->Caption();
    ASSERT_TRUE(std::regex_match(code, m, std::regex("(\\d+) \xC2\xB7 ([1-4])"))) << code;
    EXPECT_TRUE(std::stoi(m[1]) >= 1 || std::stoi(m[2]) >= 1);

    // A loaded machine may really lose a buffer while the stream starts: a
    // second without one shows in the normal colour.
    ASSERT_TRUE(testkit::WaitUntil([&] {
        f->CPULoadUpdateTimer(nullptr);
        return !f->DropoutShown();
    }));
    const std::string load = f->StatusBar->Panel(0).Text();
    EXPECT_TRUE(std::regex_match(load, std::regex("CPU Load: +\\d+\\.\\d\\d"))) << load;
    EXPECT_FALSE(HasRed(*f->StatusBar));

    // A second in which the stream lost buffers shows its load in red, the
    // next one in the normal colour again.
    RealTimeEngine->WaveStream().Lock();
    ASSERT_TRUE(testkit::WaitUntil([&] {
        int queued = -1;
        wave_.WithDevice(plat::WaveDirection::Output, 0, [&](plat::MemoryWaveDevice& d) { queued = d.QueuedCount(); });
        return queued == 0;
    }));
    RealTimeEngine->WaveStream().Unlock();
    ASSERT_TRUE(testkit::WaitUntil([&] {
        f->CPULoadUpdateTimer(nullptr);
        return f->DropoutShown();
    }));
    EXPECT_TRUE(HasRed(*f->StatusBar));
    ASSERT_TRUE(testkit::WaitUntil([&] {
        f->CPULoadUpdateTimer(nullptr);
        return !f->DropoutShown();
    }));
    EXPECT_FALSE(HasRed(*f->StatusBar));

    // Stop leaves audio on; Play goes on from where the clock stood.
    f->StopClick(nullptr);
    EXPECT_FALSE(doc->IsClockRunning());
    EXPECT_FALSE(f->PlayToolButton->Down());
    EXPECT_TRUE(RealTimeEngine->IsAudioEnabled());
    const double stood = doc->GetClockPosition();
    EXPECT_GT(stood, 0.0);
    f->PlayToolButtonClick(nullptr);
    EXPECT_TRUE(doc->IsClockRunning());
    EXPECT_GE(doc->GetClockPosition(), stood);
    f->PlayToolButtonClick(nullptr);  // a toggle
    EXPECT_FALSE(doc->IsClockRunning());
    f->PlayFromStartClick(nullptr);
    EXPECT_TRUE(doc->IsClockRunning());
    EXPECT_LT(doc->GetClockPosition(), stood) << "from the start";
    f->GTSToolButtonClick(nullptr);
    EXPECT_FALSE(doc->IsClockRunning());
    EXPECT_EQ(doc->GetClockPosition(), 0.0);
    EXPECT_EQ(f->TimecodePanel->Caption(), "000 \xC2\xB7 0");

    // Audio off: the meters and the load go blank, the ticks stop.
    f->EnableAudioItemClick(nullptr);
    EXPECT_FALSE(RealTimeEngine->IsAudioEnabled());
    EXPECT_FALSE(f->EnableAudioItem->Checked());
    EXPECT_FALSE(f->EnableAudioToolButton->Down());
    EXPECT_FLOAT_EQ(f->SoundOutMeter->GetValues(0), 0.0f);
    EXPECT_EQ(f->StatusBar->Panel(0).Text(), "");
    EXPECT_FALSE(f->MeterAndClockUpdate->Enabled());
    EXPECT_FALSE(f->CPULoadUpdate->Enabled());
    f->EnableAudioToolButton->Click();
    EXPECT_TRUE(RealTimeEngine->IsAudioEnabled()) << "the button runs the same command";
    EXPECT_FALSE(doc->IsClockRunning()) << "audio alone does not start the clock";
}

// Samples still loading when Play or Enable Audio comes are waited for, with the hourglass
// shown, before the clock or audio starts, so that the first block plays them; a wait that
// gives up at its bound plays anyway. Stopping waits for nothing.
TEST_F(PatchWindowTest, PlayAndEnableAudioWaitForSamplesStillLoading) {
    SWContraption* gen = NewAt(20, 20, "TestGen");
    SWContraption* out = NewAt(20, 120, "SoundOut");
    Join(gen, 0, out, 0);
    DevicePump pump(wave_);
    struct Wait {
        bool clock, audio, hourglass;
        std::uint32_t limit;
    };
    std::vector<Wait> waits;
    bool loaded = true;
    SetLoadWait([&](std::uint32_t limit) {
        waits.push_back({doc->IsClockRunning(), RealTimeEngine->IsAudioEnabled(), Screen().Cursor() == crHourGlass,
                          limit});
        return loaded;
    });
    struct Uninstall {
        ~Uninstall() { SetLoadWait(nullptr); }
    } uninstall;

    f->PlayItem->Click();
    ASSERT_EQ(waits.size(), 1u);
    EXPECT_FALSE(waits[0].clock) << "the clock starts after the wait";
    EXPECT_FALSE(waits[0].audio) << "and so does audio";
    EXPECT_TRUE(waits[0].hourglass);
    EXPECT_EQ(waits[0].limit, kLoadWaitMs);
    EXPECT_TRUE(doc->IsClockRunning());
    EXPECT_TRUE(RealTimeEngine->IsAudioEnabled());
    EXPECT_NE(Screen().Cursor(), crHourGlass);

    f->PlayItem->Click();
    EXPECT_FALSE(doc->IsClockRunning());
    f->EnableAudioItem->Click();
    EXPECT_FALSE(RealTimeEngine->IsAudioEnabled());
    EXPECT_EQ(waits.size(), 1u) << "stopping waits for nothing";

    // A load that does not finish in time holds nothing up for longer.
    loaded = false;
    f->EnableAudioItem->Click();
    ASSERT_EQ(waits.size(), 2u);
    EXPECT_FALSE(waits[1].audio);
    EXPECT_TRUE(waits[1].hourglass);
    EXPECT_TRUE(RealTimeEngine->IsAudioEnabled());
    EXPECT_FALSE(doc->IsClockRunning()) << "audio alone does not start the clock";
    f->PlayToolButtonClick(nullptr);
    ASSERT_EQ(waits.size(), 3u);
    EXPECT_FALSE(waits[2].clock);
    EXPECT_TRUE(doc->IsClockRunning());
}

TEST_F(PatchWindowTest, NewPortsReachARunningEngine) {
    SWContraption* gen = NewAt(20, 20, "TestGen");
    DevicePump pump(wave_);
    f->EnableAudioItemClick(nullptr);
    ASSERT_TRUE(RealTimeEngine->IsAudioEnabled());
    EXPECT_FALSE(RealTimeEngine->WaveStream().Active()) << "no port in use: nothing to play";
    SWContraption* out = NewAt(20, 120, "SoundOut");
    EXPECT_TRUE(RealTimeEngine->WaveStream().Active()) << "SoundOut's port brings the device in";
    Join(gen, 0, out, 0);
    Panel()->SelectOnly(out->GetNode());
    f->ClearItemClick(nullptr);
    EXPECT_FALSE(RealTimeEngine->WaveStream().Active());
    EXPECT_TRUE(RealTimeEngine->IsAudioEnabled());
}

namespace {
// A generator that takes its time: each block holds the audio thread 2 ms, so the
// stream's load is well above nothing on any machine.
class SlowProcessor : public MGSignalProcessor {
public:
    SlowProcessor() : MGSignalProcessor(nullptr, 0, 1) {}
    void Process() override {
        plat::SleepMs(2);
        for (unsigned i = 0; i < MGBlockSize; ++i) OutletSignal(0)[i] = 0.25f;
    }
};

class SlowPatchWindowTest : public PatchWindowTest {
protected:
    void SetUp() override {
        PatchWindowTest::SetUp();
        SWContraptionFactory::Instance().RegisterMaker(slow_);
    }
    SWFormlessContraptionMakerTemplate<SlowProcessor> slow_{"Slow", "Signal Generators", 0, false};
};

double ShownLoad(TMainForm& f) {
    f.CPULoadUpdateTimer(nullptr);
    std::smatch m;
    const std::string text = f.StatusBar->Panel(0).Text();
    return std::regex_match(text, m, std::regex("CPU Load: +(\\d+\\.\\d\\d)")) ? std::stod(m[1]) : -1.0;
}
}  // namespace

// Everything selected and deleted while playing: nothing is left to play, and the
// load shown falls to nothing rather than standing still at the last figure.
TEST_F(SlowPatchWindowTest, TheLoadFallsToNothingWhenNothingIsLeftToPlay) {
    SWContraption* gen = doc->CreateContraptionByType("Slow");
    ASSERT_TRUE(gen);
    f->RebuildPatcher();
    SWContraption* out = NewAt(20, 120, "SoundOut");
    Join(gen, 0, out, 0);
    DevicePump pump(wave_);
    f->PlayFromStartClick(nullptr);
    ASSERT_TRUE(RealTimeEngine->WaveStream().Active());
    ASSERT_TRUE(testkit::WaitUntil([&] { return ShownLoad(*f) >= 10.0; }));

    Panel()->SetFocus();
    f->SelectAllItemClick(nullptr);
    f->ClearItemClick(nullptr);
    EXPECT_EQ(doc->GetContraptionCount(), 0);
    ASSERT_TRUE(RealTimeEngine->IsAudioEnabled());
    EXPECT_FALSE(RealTimeEngine->WaveStream().Active()) << "nothing to play";
    EXPECT_EQ(ShownLoad(*f), 0.0);
    EXPECT_EQ(f->StatusBar->Panel(0).Text(), "CPU Load: 0.00");
}

// A port in use whose device is "(None)", or one no longer listed, would play
// nowhere: audio stays off and says which port and where to choose its device.
TEST_F(PatchWindowTest, AudioRefusesAPortInUseThatHasNoDevice) {
    NewAt(20, 120, "SoundOut");
    DevicePump pump(wave_);
    const std::string why =
        "Audio cannot start: SoundOut has no sound output device.\nChoose one for SoundOut in Edit > Settings, on the "
        "Audio Output page.";
    RealTimeEngine->SetOutDevice(0, 0);
    for (auto* command : {f->EnableAudioToolButton, f->PlayToolButton}) {
        messages_.clear();
        command->Click();
        EXPECT_FALSE(RealTimeEngine->IsAudioEnabled()) << command->Name();
        EXPECT_FALSE(f->EnableAudioToolButton->Down());
        ASSERT_EQ(messages_.shown().size(), 1u) << command->Name();
        EXPECT_EQ(messages_.shown()[0].text, why);
        doc->StopClock();
    }
    RealTimeEngine->SetOutDevice(0, 1);
    messages_.clear();
    f->EnableAudioToolButton->Click();
    EXPECT_TRUE(RealTimeEngine->IsAudioEnabled()) << "with its device it plays";
    EXPECT_TRUE(messages_.shown().empty());
}

// Settings applied while audio runs bring it back on the new devices only where it plays:
// SoundOut's device set to "(None)", Apply and OK leave audio off with the message that Enable
// Audio gives, and the transport shows it off.
TEST_F(PatchWindowTest, SettingsThatLeaveAPortWithoutADeviceSwitchAudioOff) {
    NewAt(20, 120, "SoundOut");
    DevicePump pump(wave_);
    auto* settings = new TSettingsForm(nullptr);
    const std::string why =
        "Audio cannot start: SoundOut has no sound output device.\nChoose one for SoundOut in Edit > Settings, on the "
        "Audio Output page.";
    for (TButton* press : {settings->ApplyButton, settings->OkButton}) {
        messages_.clear();
        f->EnableAudioToolButton->Click();
        ASSERT_TRUE(RealTimeEngine->IsAudioEnabled());
        bool applied = false;
        edtest::WhenModal([&] {
            settings->OutputGrid->SetRow(0);
            settings->PlaceDeviceBox(true, 0);
            settings->OutputDeviceComboBox->SetItemIndex(0);
            settings->OutputDeviceComboBoxChange();
            ClickOn(press);
            applied = !RealTimeEngine->IsAudioEnabled() && !f->EnableAudioToolButton->Down();
            if (settings->Visible()) ClickOn(settings->CancelButton);
        });
        f->SettingsItemClick(nullptr);
        EXPECT_TRUE(applied) << press->Caption() << ": off as soon as it is applied";
        EXPECT_EQ(RealTimeEngine->OutDevice(0), 0);
        EXPECT_FALSE(RealTimeEngine->IsAudioEnabled()) << press->Caption();
        EXPECT_FALSE(f->EnableAudioItem->Checked());
        EXPECT_FALSE(f->CPULoadUpdate->Enabled());
        ASSERT_EQ(messages_.shown().size(), 1u) << press->Caption();
        EXPECT_EQ(messages_.shown()[0].text, why);
        RealTimeEngine->SetOutDevice(0, 1);
    }
    // With its device chosen again, Apply brings audio back.
    f->EnableAudioToolButton->Click();
    messages_.clear();
    edtest::WhenModal([&] {
        settings->OutputGrid->SetRow(0);
        settings->PlaceDeviceBox(true, 0);
        settings->OutputDeviceComboBox->SetItemIndex(1);
        settings->OutputDeviceComboBoxChange();
        ClickOn(settings->OkButton);
    });
    f->SettingsItemClick(nullptr);
    EXPECT_TRUE(RealTimeEngine->IsAudioEnabled());
    EXPECT_TRUE(f->EnableAudioToolButton->Down());
    EXPECT_TRUE(messages_.shown().empty());
    delete settings;
}

TEST_F(PatchWindowTest, AProgramChangeSelectsItsPresetByTheNextTickAndTheEditorShowsIt) {
    SWContraption* c = NewAt(20, 20, "Probe");
    edtest::ProbeProcessor& p = edtest::Proc(c);
    ASSERT_NO_FATAL_FAILURE(edtest::ProgramChangeSetUp(c));
    f->PatcherPanelMouseDown(nullptr, mbRight, 0, 25, 25);
    EXPECT_TRUE(f->PatcherEditItem->Enabled());
    f->PatcherEditItem->Click();
    auto* editor = dynamic_cast<edtest::TProbeForm*>(c->GetFormState().GetForm());
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->PresetButton->Caption(), "--");

    RealTimeEngine->SetMidiDevices(0, -1);
    f->ControlMenu->Click();
    EXPECT_TRUE(f->EnableMIDIControllersItem->Enabled());
    EXPECT_FALSE(f->ChaseSyncItem->Enabled()) << "no sync input chosen";
    f->EnableMIDIControllersItemClick(nullptr);
    ASSERT_TRUE(RealTimeEngine->AreMidiControllersEnabled());
    EXPECT_TRUE(f->EnableMIDIControllersItem->Checked());
    EXPECT_TRUE(f->EnableMidiControllersToolButton->Down());
    EXPECT_TRUE(f->MeterAndClockUpdate->Enabled()) << "the tick runs for the editors, audio or not";
    EXPECT_FALSE(f->CPULoadUpdate->Enabled());

    ASSERT_TRUE(midi_.Device(0)->Inject(0xC3 | (6 << 8), plat::NowMs()));
    EXPECT_EQ(c->GetCurrentPreset(), -1) << "the MIDI thread recalls nothing itself";
    ASSERT_TRUE(testwin::EventsUntil([&] { return c->GetCurrentPreset() == 6; })) << "the 50 ms tick recalls it";
    EXPECT_DOUBLE_EQ(p.gain.GetValue(), 0.125);
    EXPECT_DOUBLE_EQ(editor->Knob->Value(), 0.125);
    EXPECT_EQ(editor->PresetButton->Caption(), "7");
    EXPECT_FLOAT_EQ(f->SoundOutMeter->GetValues(0), 0.0f) << "the meters stay at rest without audio";

    f->EnableMIDIControllersItemClick(nullptr);
    EXPECT_FALSE(RealTimeEngine->AreMidiControllersEnabled());
    EXPECT_FALSE(f->MeterAndClockUpdate->Enabled());
}

TEST_F(PatchWindowTest, TheTransportFollowsTheEngineAndTheTempoFieldSetsTheDocumentsTempo) {
    // External clock started and stopped the clock: the engine says so.
    doc->StartClock();
    EXPECT_FALSE(f->PlayToolButton->Down());
    f->Perform(TRealTimeEngine::kClockStartedMessage, 0, 0);
    EXPECT_TRUE(f->PlayToolButton->Down());
    doc->StopClock();
    f->Perform(TRealTimeEngine::kClockStoppedMessage, 0, 0);
    EXPECT_FALSE(f->PlayItem->Checked());

    // Chase sync on the one MIDI input, then off.
    RealTimeEngine->SetMidiDevices(-1, 0);
    f->ControlMenu->Click();
    EXPECT_TRUE(f->ChaseSyncItem->Enabled());
    EXPECT_FALSE(f->EnableMIDIControllersItem->Enabled());
    f->ChaseSyncItemClick(nullptr);
    EXPECT_TRUE(RealTimeEngine->IsChaseSyncEnabled());
    EXPECT_TRUE(f->ChaseSyncItem->Checked());
    f->ChaseSyncItemClick(nullptr);
    EXPECT_FALSE(RealTimeEngine->IsChaseSyncEnabled());

    // An input that will not open says why and stays off.
    RealTimeEngine->SetMidiDevices(0, -1);
    midi_.FailNext(plat::MemoryMidiBackend::Call::Open, 2);
    f->EnableMIDIControllersItemClick(nullptr);
    EXPECT_FALSE(RealTimeEngine->AreMidiControllersEnabled());
    EXPECT_FALSE(f->EnableMidiControllersToolButton->Down());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text.rfind("The MIDI input could not be opened.", 0), 0u);

    f->TempoNumberEdit->Step(3, false);
    const double tempo = f->TempoNumberEdit->Value();
    ASSERT_GT(tempo, 120.0);
    EXPECT_DOUBLE_EQ(doc->GetTempo(), tempo);
    EXPECT_TRUE(doc->IsModified());
    // A document's tempo shows in the field.
    const std::string path = tmp_.Path("tempo.swh");
    files_.Answer(path);
    f->FileSaveAsItemClick(nullptr);
    f->FileNewItemClick(nullptr);
    EXPECT_DOUBLE_EQ(f->TempoNumberEdit->Value(), 120.0);
    files_.Answer(path);
    f->FileOpenItemClick(nullptr);
    EXPECT_DOUBLE_EQ(f->TempoNumberEdit->Value(), tempo);
}

TEST_F(PatchWindowTest, ThePatcherPopupOffersWhatTheBoxUnderThePressCanDo) {
    SWContraption* gen = NewAt(20, 20, "TestGen");
    SWContraption* probe = NewAt(30, 30, "Probe");  // on top of the generator
    NewAt(100, 150, "SoundOut");

    f->PatcherPanelMouseDown(nullptr, mbRight, 0, 300, 300);
    EXPECT_FALSE(f->PatcherEditItem->Enabled());
    EXPECT_FALSE(f->PatcherHelpItem->Enabled());
    EXPECT_FALSE(NewItem("SoundOut")->Enabled());
    EXPECT_TRUE(NewItem("Probe")->Enabled());

    f->PatcherPanelMouseDown(nullptr, mbRight, 0, 22, 22);
    EXPECT_TRUE(f->PatcherHelpItem->Enabled());
    EXPECT_FALSE(f->PatcherEditItem->Enabled()) << "the generator has no editor";
    (void)gen;

    f->PatcherPanelMouseDown(nullptr, mbRight, 0, 35, 35);
    EXPECT_TRUE(f->PatcherEditItem->Enabled()) << "the top-most box is the probe";
    f->PatcherHelpItem->Click();
    EXPECT_EQ(help_.requests(), (std::vector<int>{4711}));
    f->PatcherDeleteItem->Click();
    EXPECT_EQ(doc->GetContraptionCount(), 3) << "the popup's Delete does nothing";
    EXPECT_FALSE(probe->GetFormState().GetForm());

    // F1 anywhere in the window opens the help contents.
    f->Perform(TMainForm::kHelpMessage, 0, 0);
    EXPECT_EQ(help_.requests().back(), plat::RecordingHelp::kContents);
}
