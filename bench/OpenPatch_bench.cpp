// Opening a large patch as the user does, File > Open in the main window: the document is
// read into the graph and the patcher view is rebuilt and drawn. The patch is a chain of gains
// into SoundOut, each gain feeding the one made before it, as a patch built from its output
// backwards is stored. The argument is the number of contraptions; the time per contraption
// (the counter) must stay flat from 1,000 to 16,000, for an open that grows linearly.
//
//   build/sw_bench --benchmark_filter=OpenPatch
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "app/EngineModule.h"
#include "app/MainFrm.h"
#include "controls/KWPatcherPanel.h"
#include "core/document/SWDocument.h"
#include "modules/ModuleMakers.h"
#include "platform/forms/Forms.h"
#include "platform/midi/MemoryMidi.h"
#include "platform/registry/Registry.h"
#include "platform/seams/file_dialogs.h"
#include "platform/seams/help.h"
#include "platform/seams/messages.h"
#include "platform/wave/MemoryWave.h"

namespace {

// The document text of n contraptions: SoundOut, then gains 1 .. n - 1, gain 1 into SoundOut
// and every further gain into the one before it, laid out on a grid as a user places them.
std::string ChainDocument(int n) {
    std::string presets = "{ ";
    for (int i = 0; i < 20; ++i) presets += i ? ", {  }" : "{  }";
    presets += " }";
    auto place = [](int k) {
        return "{ " + std::to_string(20 + k % 40 * 90) + " " + std::to_string(20 + k / 40 * 60) +
               " F Z Z 0 0 Z Z Z Z  }";
    };
    std::string text = ".swh 0.6\ntempo:\n\t120\ncontraptions:\n";
    text += "\tSoundOut\tSoundOut\t{ \"\", 0, 0, 0, 300 }\t" + presets + "{ }" + place(0) + "\t\n";
    for (int k = 1; k < n; ++k)
        text += "\tMGain\tMGain_" + std::to_string(k) + "\t{ 0.5 }\t" + presets + "{ }" + place(k) + "\t\n";
    text += "connections:\n";
    text += "\tMGain_1\t0\tSoundOut\t0\n";
    for (int k = 1; k + 1 < n; ++k)
        text += "\tMGain_" + std::to_string(k + 1) + "\t0\tMGain_" + std::to_string(k) + "\t0\n";
    text += "controllers:\nend\n";
    return text;
}

// What the main window needs around it: the application offscreen, settings and data in a
// folder of their own, boxes and dialogs in memory, sound and MIDI devices in memory.
class Desk {
public:
    Desk() : folder_(MakeFolder()), settings_(folder_ / "config") {
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        engine_ = std::make_unique<TEngineModule>(nullptr, &wave_, &midi_);
        RegisterModuleMakers();
        TMainForm::SetArguments({});
        form_ = new TMainForm(nullptr);
        form_->SetWindowState(wsNormal);
        form_->SetBounds(0, 0, 1000, 700);
        form_->Show();
        ::Application->ProcessMessages();
    }
    ~Desk() {
        delete form_;
        delete SWDocument::Instance();
        engine_.reset();
        std::filesystem::remove_all(folder_);
    }

    TMainForm& Form() { return *form_; }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void AnswerOpen(const std::string& path) { files_.Answer(path); }

private:
    static std::filesystem::path MakeFolder() {
        char name[] = "/tmp/sw_bench_XXXXXX";
        return mkdtemp(name) ? std::filesystem::path(name) : std::filesystem::temp_directory_path();
    }

    std::filesystem::path folder_;
    plat::ScopedSettingsFolder settings_;
    plat::ScriptedMessages messages_;
    plat::ScopedMessages useMessages_{messages_};
    plat::ScriptedFileDialogs files_;
    plat::ScopedFileDialogs useFiles_{files_};
    plat::RecordingHelp help_;
    plat::ScopedHelp useHelp_{help_};
    plat::MemoryWaveBackend wave_;
    plat::MemoryMidiBackend midi_;
    std::unique_ptr<TEngineModule> engine_;
    TMainForm* form_ = nullptr;
};

// The application object of the windows, offscreen. It stays until the process ends: ended
// among the static objects at exit, it would outlive what the toolkit tears down first.
void StartApplication() {
    static int argc = 1;
    static char name[] = "sw_bench";
    static char* argv[] = {name, nullptr};
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static TApplication* app = new TApplication(argc, argv, plat::AppSetup::Tests);
    (void)app;
}

void OpenPatch(benchmark::State& state) {
    StartApplication();
    const int n = static_cast<int>(state.range(0));
    Desk desk;
    const std::string path = desk.Write("chain.swh", ChainDocument(n));
    for (auto _ : state) {
        state.PauseTiming();
        desk.Form().FileNewItemClick(nullptr);
        desk.AnswerOpen(path);
        state.ResumeTiming();
        desk.Form().FileOpenItemClick(nullptr);
        ::Application->ProcessMessages();
    }
    if (SWDocument::Instance()->GetContraptionCount() != n || desk.Form().PatcherPanel->ConnectionCount() != n - 1)
        state.SkipWithError("the patch did not open whole");
    state.counters["contraptions"] = n;
    state.counters["per contraption"] =
        benchmark::Counter(static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(OpenPatch)->Arg(1000)->Arg(4000)->Arg(16000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
