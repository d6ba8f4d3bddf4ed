#pragma once
// What the MIDI assignment dialog tests share: the probe type, the engine on
// an in-memory MIDI input with the controllers enabled, both dialogs, the
// server's learn notices held until the test hands them to their windows, and
// the user's hand on the dialogs' controls.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/ConfigAutomationFrm.h"
#include "app/EngineModule.h"
#include "app/QuickMapMIDIFrm.h"
#include "controls/toolbars/DockKitButtons.h"
#include "core/patch/SWMidiControlServer.h"
#include "core/patch/SWPropControllerTable.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/TreeView.h"
#include "platform/midi/MemoryMidi.h"
#include "platform/registry/Registry.h"
#include "platform/seams/posting.h"
#include "platform/sync/Clock.h"
#include "platform/wave/MemoryWave.h"
#include "tests/app/ProbeEditor.h"

namespace miditest {

using namespace edtest;

class MidiDialogFixture : public ProbeFixture {
protected:
    void SetUp() override {
        ProbeFixture::SetUp();
        midiIn.AddDevice("Keys");
        engine = std::make_unique<TEngineModule>(nullptr, &wave, &midiIn);
        SetMidiControllers(true);
        modulation = new TConfigAutomationForm(nullptr);
        quickMap = new TQuickMapMIDIForm(nullptr);
    }
    void TearDown() override {
        delete quickMap;
        delete modulation;
        engine.reset();
        ProbeFixture::TearDown();
    }

    void SetMidiControllers(bool on) {
        TRealTimeEngine& e = engine->Engine();
        if (!on) {
            e.DisableMidiControllers();
            return;
        }
        e.SetMidiDevices(0, -1);
        ASSERT_TRUE(e.EnableMidiControllers());
    }

    // A channel message from the controllers input, on a thread of its own
    // as the MIDI driver's.
    void Send(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
        std::thread driver([&] {
            plat::MemoryMidiDevice* d = midiIn.Device(0);
            EXPECT_TRUE(d && d->Inject(status | data1 << 8 | data2 << 16, plat::NowMs()));
        });
        driver.join();
    }
    // Hands the posted notices to their windows, as the user-interface thread
    // does; how many found their window.
    int Deliver() {
        int reached = 0;
        for (const plat::PostedMessage& m : posting.TakePosted()) {
            TWinControl* w = plat::FindWindow(m.window);
            if (!w) continue;
            TMessage msg{m.message, m.wParam, m.lParam, 0};
            w->Dispatch(msg);
            ++reached;
        }
        return reached;
    }
    static plat::WindowHandle LearnWindow() { return SWMidiControlServer::Instance().GetQuickMapWindow(); }

    // Runs `inside` once the next modal loop runs; a dialog still open after
    // it is cancelled, so that no test can hang on it.
    static void InModal(TForm* dialog, std::function<void()> inside) {
        WhenModal([dialog, inside] {
            inside();
            if (dialog->Modal() && dialog->ModalResult() == mrNone) dialog->SetModalResult(mrCancel);
        });
    }

    testkit::TempDir settingsDir;
    plat::ScopedSettingsFolder settings{settingsDir.path()};
    plat::QueuedPosting posting;
    plat::ScopedPosting usePosting{posting};
    plat::MemoryWaveBackend wave;
    plat::MemoryMidiBackend midiIn;
    std::unique_ptr<TEngineModule> engine;
    TConfigAutomationForm* modulation = nullptr;
    TQuickMapMIDIForm* quickMap = nullptr;
};

// The user picks an item of a drop-down list (only an enabled one takes it).
inline void Pick(TComboBox* c, int index) {
    ASSERT_TRUE(c->Enabled()) << c->Name() << " is disabled";
    c->Combo()->setCurrentIndex(index);
    Q_EMIT c->Combo()->activated(index);
}

// A source as "type channel number".
inline std::string Source(const SWMidiControlClient* c) {
    if (!c) return "none";
    return std::to_string(c->GetType()) + " " + std::to_string(c->GetChannel()) + " " + std::to_string(c->GetNumber());
}

inline SWPropertyController* Controller(SWContraption* c, int index) {
    return c->GetControllerTable()->GetController(index);
}

// Probe property indices.
enum : int { kGain = 0, kFreq = 1, kMode = 2, kEnabled = 3, kSpan = 4, kPan = 5, kText = 6 };

}  // namespace miditest
