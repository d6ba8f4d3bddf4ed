#pragma once
// What the main window needs around it in a test: settings and data folders
// of its own, scripted boxes, recorded help, in-memory sound and MIDI devices
// with the engine on them, and makers registered for the New menu.
#include <QApplication>
#include <QPointer>

#include <stdlib.h>

#include <memory>
#include <string>
#include <vector>

#include "app/EngineModule.h"
#include "app/MainFrm.h"
#include "core/document/SWDocument.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "platform/midi/MemoryMidi.h"
#include "platform/registry/Registry.h"
#include "platform/seams/help.h"
#include "platform/seams/messages.h"
#include "platform/wave/MemoryWave.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

namespace mainkit {

using testkit::ScopedEnv;

// A type that makes nothing: the New menu only lists it.
class ListedMaker : public SWContraptionMaker {
public:
    ListedMaker(std::string_view type, std::string_view category) : SWContraptionMaker(type, category, 0, false) {}
    SWContraption* CreateContraption(std::string_view) override { return nullptr; }
};

// One data folder for every window test of the run: the desktop files the
// window writes at each start are written (and the desktop's caches rebuilt)
// only the first time.
inline const testkit::TempDir& SharedDataFolder() {
    static testkit::TempDir dir;
    return dir;
}

// The folders, boxes, help and devices of the program's windows in a test.
struct MainWindowSurroundings {
    testkit::TempDir tmp_;
    plat::ScopedSettingsFolder settings_{tmp_.path() / "config"};
    ScopedEnv dataHome_{"XDG_DATA_HOME", SharedDataFolder().str()};
    plat::ScriptedMessages messages_;
    plat::ScopedMessages useMessages_{messages_};
    plat::RecordingHelp help_;
    plat::ScopedHelp useHelp_{help_};
    plat::MemoryWaveBackend wave_;
    plat::MemoryMidiBackend midi_;
};

class MainWindowTest : public ::testing::Test, protected MainWindowSurroundings {
protected:
    std::unique_ptr<TEngineModule> engine_;
    std::vector<std::unique_ptr<ListedMaker>> makers_;

    void SetUp() override {
        engine_ = std::make_unique<TEngineModule>(nullptr, &wave_, &midi_);
        TMainForm::SetArguments({});
    }
    void TearDown() override {
        if (MainForm) Close(MainForm);
        delete SWDocument::Instance();
        engine_.reset();
        SWContraptionFactory::Destroy();
        makers_.clear();
        SetPluginMenuBuilder(nullptr);
        TMainForm::SetArguments({});
    }

    void Register(std::string_view type, std::string_view category) {
        makers_.push_back(std::make_unique<ListedMaker>(type, category));
        SWContraptionFactory::Instance().RegisterMaker(*makers_.back());
    }

    static TMainForm* Open() { return new TMainForm(nullptr); }
    // Closes as the user does and waits until the window is gone.
    static void Close(TMainForm* f) {
        QPointer<QWidget> alive(f);
        f->Close();
        for (int i = 0; i < 100 && alive; ++i) QApplication::processEvents();
        if (alive) delete f;  // it refused: end it anyway
    }

    std::string Key(const char* name) const { return TMainForm::Key(name); }
};

}  // namespace mainkit
