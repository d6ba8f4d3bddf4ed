#pragma once
// The main window with a patch to build and play: a sound device and a MIDI
// input in memory, the clipboard, file dialogs and posting in memory, and
// three small contraption types: a generator ("TestGen": one inlet, one
// outlet, sounding its gain), the pooled SoundOut and the probe with its
// editor. The user's hand on the patcher view and the device that plays the
// buffers are here too.
#include <gtest/gtest.h>

#include <QApplication>

#include <atomic>
#include <string>
#include <thread>

#include "core/patch/SWContraption.h"
#include "platform/seams/clipboard.h"
#include "platform/seams/file_dialogs.h"
#include "platform/seams/posting.h"
#include "tests/app/MainWindowKit.h"
#include "tests/app/ProbeEditor.h"
#include "tests/core/engine/EngineTestKit.h"
#include "tests/core/patch/PatchTestKit.h"

namespace patchwin {

// Plays the output device's buffers as a sound card would, a buffer's time
// on the shared clock apart, until it goes.
class DevicePump {
public:
    explicit DevicePump(plat::MemoryWaveBackend& wave) : wave_(wave), thread_([this] { Run(); }) {}
    ~DevicePump() {
        stop_ = true;
        thread_.join();
    }
    DevicePump(const DevicePump&) = delete;
    DevicePump& operator=(const DevicePump&) = delete;

private:
    void Run() {
        while (!stop_) {
            wave_.StepClock(12);
            wave_.WithDevice(plat::WaveDirection::Output, 0, [](plat::MemoryWaveDevice& d) { d.CompleteNext(); });
            plat::SleepMs(1);
        }
    }
    plat::MemoryWaveBackend& wave_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class PatchWindowTest : public mainkit::MainWindowTest {
protected:
    // Maker indices, as the New items carry them.
    static constexpr int kGen = 0, kSoundOut = 1, kProbe = 2;

    void SetUp() override {
        wave_.AddDevice(plat::WaveDirection::Output, "Speakers", 2);
        midi_.AddDevice("Keys");
        MainWindowTest::SetUp();
        RealTimeEngine->WaveStream().SetOutputBuffers(4, 512 * 4);
        RegisterMakers();
        f = Open();
        f->SetWindowState(wsNormal);
        f->SetBounds(0, 0, 900, 600);
        f->Panel2->SetWidth(400);
        f->Show();
        QApplication::setActiveWindow(f);
        QApplication::processEvents();
        f->PatcherPanel->SetFocus();
        doc = SWDocument::Instance();
    }
    void TearDown() override {
        if (RealTimeEngine && RealTimeEngine->IsAudioEnabled()) {
            DevicePump pump(wave_);
            RealTimeEngine->StopAudio();
        }
        if (doc && MainForm && doc->IsModified()) messages_.Answer(plat::MsgResult::No);
        MainWindowTest::TearDown();
    }
    // The makers go with the document: a window opened again needs them again.
    void RegisterMakers() {
        SWContraptionFactory& factory = SWContraptionFactory::Instance();
        factory.RegisterMaker(gen_);
        factory.RegisterMaker(soundOut_);
        factory.RegisterMaker(probe_);
    }

    KWPatcherPanel* Panel() const { return f->PatcherPanel; }

    // The New item of a type in the patcher popup.
    TMenuItem* NewItem(const std::string& type) const {
        for (int i = 0; i < f->PatcherNewItem->Count(); ++i) {
            TMenuItem* category = f->PatcherNewItem->Items(i);
            for (int k = 0; k < category->Count(); ++k)
                if (category->Items(k)->Caption() == type) return category->Items(k);
        }
        return nullptr;
    }
    // A right click on the view at (x, y) and the choice of an item of the popup.
    void RightClick(int x, int y, TMenuItem* choice) {
        plat::ScopedMenuPresenter present([&](TPopupMenu&, int, int) { return choice; });
        Panel()->SimulateMouse(QEvent::MouseButtonPress, mbRight, 0, x, y);
        Panel()->SimulateMouse(QEvent::MouseButtonRelease, mbRight, 0, x, y);
    }
    // A contraption made from the popup's New menu where the user pressed;
    // none when nothing was made.
    SWContraption* NewAt(int x, int y, const std::string& type) {
        const int before = doc->GetContraptionCount();
        RightClick(x, y, NewItem(type));
        return doc->GetContraptionCount() > before ? doc->GetContraption(doc->GetContraptionCount() - 1) : nullptr;
    }
    // A drag from a box's outlet to another's inlet.
    void Join(SWContraption* from, int outlet, SWContraption* to, int inlet) {
        TPoint a = from->GetNode()->OutletPoint(outlet), b = to->GetNode()->InletPoint(inlet);
        Panel()->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, a.x, a.y - 2);
        Panel()->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, b.x, b.y + 3);
        Panel()->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, b.x, b.y + 3);
    }
    // A drag of a box by its body.
    void Drag(SWContraption* c, int dx, int dy) {
        TRect r = c->GetNode()->Rect();
        int x = (r.Left + r.Right) / 2, y = (r.Top + r.Bottom) / 2;
        Panel()->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, x, y);
        Panel()->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, x + dx, y + dy);
        Panel()->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, x + dx, y + dy);
    }
    static std::pair<int, int> Place(const SWContraption* c) {
        int x = 0, y = 0;
        c->GetPosition(x, y);
        return {x, y};
    }

    plat::MemoryClipboard clipboard_;
    plat::ScopedClipboard useClipboard_{clipboard_};
    plat::ScriptedFileDialogs files_;
    plat::ScopedFileDialogs useFiles_{files_};
    plat::QueuedPosting posting_;
    plat::ScopedPosting usePosting_{posting_};
    patchtest::GenMaker gen_{"TestGen", "Signal Generators", 0, false};
    enginekit::PortMaker soundOut_{"SoundOut", enginekit::Port::SoundOut, 0};
    edtest::ProbeMaker probe_{"Probe", "Effects", 4711, false};
    TMainForm* f = nullptr;
    SWDocument* doc = nullptr;
};

}  // namespace patchwin
