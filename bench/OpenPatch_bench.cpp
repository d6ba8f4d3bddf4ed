// A large patch opened, left for a new one, deleted whole and closed as the user does in the main
// window: File > Open reads the document into the graph and rebuilds and draws the patcher view;
// File > New, Select All then Delete, and closing the window take the view and the graph apart
// again. The patch is a chain of gains into SoundOut, each gain feeding the one made before it,
// as a patch built from its output backwards is stored; fanned, every second gain also feeds the
// first gain, so that the connections a box leaves with lie at the far end of the view's list,
// and the first gain has many sources. The first argument is the
// number of contraptions; the time per contraption (the counter) must stay flat from 1,000 to
// 16,000, for work that grows linearly.
//
//   build/sw_bench --benchmark_filter='OpenPatch|NewAfterPatch|Delete|ClosePatch'
//
// A patch of test generators saved with every editor open is opened, and its window closed, at
// three sizes a factor of four apart, the editors where they open or spread down the properties
// pane; the time per contraption must stay flat there too.
//
//   build/sw_bench --benchmark_filter='EditorsOpen'
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <QApplication>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ContraptionForm.h"
#include "app/EngineModule.h"
#include "app/MainFrm.h"
#include "controls/KWPatcherPanel.h"
#include "core/document/SWDocument.h"
#include "core/patch/SWContraption.h"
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
// Fanned, each even gain from 4 on also feeds gain 1.
std::string ChainDocument(int n, bool fanned) {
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
    for (int k = 4; fanned && k < n; k += 2)
        text += "\tMGain_" + std::to_string(k) + "\t0\tMGain_1\t0\n";
    text += "controllers:\nend\n";
    return text;
}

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

// What the main window needs around it: the application offscreen, settings and data in a
// folder of their own, boxes and dialogs in memory, sound and MIDI devices in memory.
class Desk {
public:
    // The application comes first: the window needs it.
    Desk() : folder_((StartApplication(), MakeFolder())), settings_(folder_ / "config") {
        setenv("XDG_DATA_HOME", (folder_ / "data").c_str(), 1);
        engine_ = std::make_unique<TEngineModule>(nullptr, &wave_, &midi_);
        MakeForm();
    }
    // The makers go with the document that the window's close deletes.
    void MakeForm() {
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
    // The main window closed (as FormClose does it), then a fresh one, as at the next start.
    void CloseWindow() {
        TCloseAction action = caFree;
        form_->FormClose(form_, action);
    }
    void Reopen() {
        delete form_;
        delete SWDocument::Instance();
        MakeForm();
    }
    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = (folder_ / name).string();
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    void AnswerOpen(const std::string& path) { files_.Answer(path); }
    // The question whether to save the changed patch first, answered No.
    void AnswerDontSave() { messages_.Answer(plat::MsgResult::No); }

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

int Connections(int n, bool fanned) { return n - 1 + (fanned ? std::max(0, (n - 3) / 2) : 0); }

void Count(benchmark::State& state, int n) {
    state.counters["contraptions"] = n;
    state.counters["per contraption"] = benchmark::Counter(
        static_cast<double>(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The benchmark's patch, chained or fanned, of range(0) contraptions, in a desk of its own.
struct Bench {
    explicit Bench(const benchmark::State& state)
        : Bench(ChainDocument(static_cast<int>(state.range(0)), state.range(1) != 0), static_cast<int>(state.range(0)),
                Connections(static_cast<int>(state.range(0)), state.range(1) != 0)) {}
    // A patch of the given text, which holds so many contraptions and connections and opens
    // with so many editors.
    Bench(const std::string& text, int contraptions, int connections, int editorsOpen = 0)
        : n(contraptions), lines(connections), editors(editorsOpen), path(desk.Write("patch.swh", text)) {}

    bool OpenedWhole() {
        return SWDocument::Instance() && SWDocument::Instance()->GetContraptionCount() == n &&
               desk.Form().PatcherPanel->ConnectionCount() == lines &&
               static_cast<int>(TContraptionForm::Editors().size()) == editors;
    }
    void Open() {
        desk.AnswerOpen(path);
        desk.Form().FileOpenItemClick(nullptr);
        ::Application->ProcessMessages();
    }
    // Opens the patch, for a benchmark that times what takes it away again; a patch changed
    // since is left unsaved.
    bool OpenBeforeTiming(benchmark::State& state) {
        if (SWDocument::Instance()->IsModified()) desk.AnswerDontSave();
        Open();
        if (OpenedWhole()) return true;
        state.SkipWithError("the patch did not open whole");
        return false;
    }
    // Back to a new patch, a changed one left unsaved; false when the patch stays.
    bool Leave(benchmark::State& state) {
        if (SWDocument::Instance()->IsModified()) desk.AnswerDontSave();
        desk.Form().FileNewItemClick(nullptr);
        ::Application->ProcessMessages();
        if (SWDocument::Instance()->GetContraptionCount() == 0 && TContraptionForm::Editors().empty()) return true;
        state.SkipWithError("the patch was not left");
        return false;
    }

    const int n;
    const int lines;
    const int editors;
    Desk desk;
    const std::string path;
};

void OpenPatch(benchmark::State& state) {
    Bench b(state);
    for (auto _ : state) {
        state.PauseTiming();
        b.desk.Form().FileNewItemClick(nullptr);
        b.desk.AnswerOpen(b.path);
        state.ResumeTiming();
        b.desk.Form().FileOpenItemClick(nullptr);
        ::Application->ProcessMessages();
    }
    if (!b.OpenedWhole()) state.SkipWithError("the patch did not open whole");
    Count(state, b.n);
}

void NewAfterPatch(benchmark::State& state) {
    Bench b(state);
    for (auto _ : state) {
        state.PauseTiming();
        if (!b.OpenBeforeTiming(state)) break;
        state.ResumeTiming();
        b.desk.Form().FileNewItemClick(nullptr);
        ::Application->ProcessMessages();
    }
    if (SWDocument::Instance()->GetContraptionCount() != 0 || b.desk.Form().PatcherPanel->NodeCount() != 0)
        state.SkipWithError("the new document is not empty");
    Count(state, b.n);
}

// Edit > Select All, then Edit > Clear (the Del key), with the patcher view focused; or the
// Clear alone, the whole patch selected before the timing.
void DeleteAll(benchmark::State& state, bool timeSelectAll) {
    Bench b(state);
    TMainForm& form = b.desk.Form();
    QApplication::setActiveWindow(&form);
    form.PatcherPanel->SetFocus();
    ::Application->ProcessMessages();
    for (auto _ : state) {
        state.PauseTiming();
        if (!b.OpenBeforeTiming(state)) break;
        if (!form.PatcherPanel->Focused()) {
            state.SkipWithError("the patcher view has not the focus");
            break;
        }
        if (timeSelectAll) state.ResumeTiming();
        form.SelectAllItemClick(nullptr);
        if (!timeSelectAll) state.ResumeTiming();
        form.ClearItemClick(nullptr);
        ::Application->ProcessMessages();
    }
    if (SWDocument::Instance()->GetContraptionCount() != 0 || form.PatcherPanel->NodeCount() != 0)
        state.SkipWithError("the patch was not deleted whole");
    Count(state, b.n);
}
void DeleteAllOfPatch(benchmark::State& state) { DeleteAll(state, true); }
void DeleteSelectedPatch(benchmark::State& state) { DeleteAll(state, false); }

// The main window closed over the open patch.
void TimeClosing(benchmark::State& state, Bench& b) {
    for (auto _ : state) {
        state.PauseTiming();
        b.desk.Reopen();
        if (!b.OpenBeforeTiming(state)) break;
        state.ResumeTiming();
        b.desk.CloseWindow();
        ::Application->ProcessMessages();
    }
    if (SWDocument::Instance() || b.desk.Form().PatcherPanel->NodeCount() != 0 ||
        !TContraptionForm::Editors().empty())
        state.SkipWithError("closing left the patch behind");
    Count(state, b.n);
}

void ClosePatch(benchmark::State& state) {
    Bench b(state);
    TimeClosing(state, b);
}

// The document text of n test generators saved with their editors open, the boxes on a grid
// as in ChainDocument. The editors lie where they open when nobody moves them, all at the
// start of the properties pane, or spread down it four abreast, row after row (so that the
// pane scrolls on as they come).
std::string EditorsDocument(int n, bool spread) {
    std::string text = ".swh 0.6\ntempo:\n\t120\ncontraptions:\n";
    for (int k = 0; k < n; ++k)
        text += "\tTestGen\tTestGen_" + std::to_string(k + 1) + "\t{ 0.5, 440, 1 }\t{ }{ }{ " +
                std::to_string(20 + k % 40 * 90) + " " + std::to_string(20 + k / 40 * 60) + " T Z Z " +
                std::to_string(spread ? k / 4 * 90 : 0) + " " + std::to_string(spread ? k % 4 * 200 : 0) +
                " Z Z Z Z  }\t\n";
    return text + "connections:\ncontrollers:\nend\n";
}

// The patch of range(0) generators with every editor open, spread when range(1) says so.
Bench EditorsBench(const benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    return Bench(EditorsDocument(n, state.range(1) != 0), n, 0, n);
}

void OpenPatchWithEditorsOpen(benchmark::State& state) {
    Bench b = EditorsBench(state);
    for (auto _ : state) {
        state.PauseTiming();
        if (!b.Leave(state)) break;
        state.ResumeTiming();
        b.Open();
    }
    if (!b.OpenedWhole()) state.SkipWithError("the patch did not open with every editor");
    Count(state, b.n);
}

void ClosePatchWithEditorsOpen(benchmark::State& state) {
    Bench b = EditorsBench(state);
    TimeClosing(state, b);
}

// Three sizes a factor of four apart, each plain and with its variant (the second argument).
void SizesOf(benchmark::internal::Benchmark* b, const char* variant, std::initializer_list<int> sizes) {
    b->ArgNames({"n", variant});
    for (int v : {0, 1})
        for (int n : sizes) b->Args({n, v});
    b->Unit(benchmark::kMillisecond)->UseRealTime();
}
void EditorSizes(benchmark::internal::Benchmark* b) { SizesOf(b, "spread", {250, 1000, 4000}); }
BENCHMARK(OpenPatchWithEditorsOpen)->Apply(EditorSizes);
BENCHMARK(ClosePatchWithEditorsOpen)->Apply(EditorSizes);

void Sizes(benchmark::internal::Benchmark* b) { SizesOf(b, "fanned", {1000, 4000, 16000}); }
BENCHMARK(OpenPatch)->Apply(Sizes);
BENCHMARK(NewAfterPatch)->Apply(Sizes);
BENCHMARK(DeleteAllOfPatch)->Apply(Sizes);
BENCHMARK(DeleteSelectedPatch)->Apply(Sizes);
BENCHMARK(ClosePatch)->Apply(Sizes);

// Beside the chain: the sources of a hub made after them deleted, and a patch whose connections
// are repeated many times opened, left for a new one and closed; the time per source or per
// repeat must stay flat as well.
//
//   build/sw_bench --benchmark_filter='DeleteHubSources|RepeatedConnections'
//
// A hub made after its sources, as a mixer added last is: the chain's contraptions, each gain
// but the last feeding the last, which feeds SoundOut.
std::string HubDocument(int n) {
    std::string text = ChainDocument(n, false);
    text.erase(text.find("connections:\n"));
    const std::string hub = "MGain_" + std::to_string(n - 1);
    text += "connections:\n\t" + hub + "\t0\tSoundOut\t0\n";
    for (int k = 1; k + 1 < n; ++k) text += "\tMGain_" + std::to_string(k) + "\t0\t" + hub + "\t0\n";
    return text + "controllers:\nend\n";
}

// Edit > Clear of every source of the hub, selected before the timing.
void DeleteHubSources(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    Bench b(HubDocument(n), n, n - 1);
    TMainForm& form = b.desk.Form();
    KWPatcherPanel& panel = *form.PatcherPanel;
    QApplication::setActiveWindow(&form);
    panel.SetFocus();
    ::Application->ProcessMessages();
    for (auto _ : state) {
        state.PauseTiming();
        if (!b.OpenBeforeTiming(state)) break;
        {
            KWPatcherPanel::Batch batch(panel);
            panel.ClearSelection();
            for (int i = 0; i < panel.NodeCount(); ++i)
                if (panel.Nodes(i)->OutletCount > 0 && panel.Nodes(i)->Caption != "MGain_" + std::to_string(n - 1))
                    panel.SelectNode(panel.Nodes(i));
        }
        if (!panel.Focused() || panel.GetSelectedNodeCount() != n - 2) {
            state.SkipWithError("the sources are not selected in the focused patcher view");
            break;
        }
        state.ResumeTiming();
        form.ClearItemClick(nullptr);
        ::Application->ProcessMessages();
    }
    if (SWDocument::Instance()->GetContraptionCount() != 2 || panel.ConnectionCount() != 1)
        state.SkipWithError("the hub and SoundOut are not left alone");
    Count(state, n);
}

// One contraption of every type, each outlet feeding two of the contraptions with inlets, as the
// program writes it; its connections section repeated, as by a tool that joined
// documents. Made once, in a desk of its own.
struct RepeatedPatch {
    std::string contraptions, connections;
    int count = 0, lines = 0;

    static const RepeatedPatch& Made() {
        static const RepeatedPatch made = Make();
        return made;
    }
    std::string Document(int repeats) const {
        std::string text = contraptions;
        for (int r = 0; r < repeats; ++r) text += connections;
        return text + "controllers:\nend\n";
    }

private:
    static RepeatedPatch Make() {
        Desk desk;
        SWDocument& doc = *SWDocument::Instance();
        std::vector<SWContraption*> made;
        for (int i = 0; i < doc.GetMakerCount(); ++i)
            if (doc.CanCreate(i))
                if (SWContraption* c = doc.CreateContraption(i)) made.push_back(c);
        RepeatedPatch p;
        std::vector<SWContraption*> fed;
        std::copy_if(made.begin(), made.end(), std::back_inserter(fed),
                     [](SWContraption* c) { return c->GetInletCount() > 0; });
        for (std::size_t k = 0; k < made.size(); ++k)
            for (int o = 0; o < made[k]->GetOutletCount(); ++o)
                for (std::size_t j : {k + 1, k + 5}) {
                    SWContraption& to = *fed[j % fed.size()];
                    p.lines += doc.Connect(*made[k], o, to, (o + int(j)) % to.GetInletCount());
                }
        const std::string text = doc.WriteToString();
        const std::string head = "connections:\n";
        const std::size_t from = text.find(head) + head.size(), to = text.find("controllers:\n");
        p.contraptions = text.substr(0, from);
        p.connections = text.substr(from, to - from);
        p.count = static_cast<int>(made.size());
        return p;
    }
};

// File > Open of the patch whose connections are repeated range(0) times, File > New over it,
// or closing the window over it.
enum class Over { Open, New, Close };
void RepeatedConnections(benchmark::State& state, Over what) {
    const int repeats = static_cast<int>(state.range(0));
    const RepeatedPatch& patch = RepeatedPatch::Made();
    Bench b(patch.Document(repeats), patch.count, patch.lines * repeats);
    for (auto _ : state) {
        state.PauseTiming();
        if (what == Over::Close) b.desk.Reopen();
        if (what == Over::Open) {
            b.desk.Form().FileNewItemClick(nullptr);
            b.desk.AnswerOpen(b.path);
        } else if (!b.OpenBeforeTiming(state)) {
            break;
        }
        state.ResumeTiming();
        if (what == Over::Open) b.desk.Form().FileOpenItemClick(nullptr);
        else if (what == Over::New) b.desk.Form().FileNewItemClick(nullptr);
        else b.desk.CloseWindow();
        ::Application->ProcessMessages();
    }
    if (what == Over::Open && !b.OpenedWhole()) state.SkipWithError("the patch did not open whole");
    if (what == Over::New && SWDocument::Instance()->GetContraptionCount() != 0)
        state.SkipWithError("the new document is not empty");
    if (what == Over::Close && SWDocument::Instance()) state.SkipWithError("closing left the patch behind");
    state.counters["connections"] = patch.lines * repeats;
    state.counters["per repeat"] = benchmark::Counter(
        repeats, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
void OpenRepeatedConnections(benchmark::State& state) { RepeatedConnections(state, Over::Open); }
void NewAfterRepeatedConnections(benchmark::State& state) { RepeatedConnections(state, Over::New); }
void CloseRepeatedConnections(benchmark::State& state) { RepeatedConnections(state, Over::Close); }

void Repeats(benchmark::internal::Benchmark* b) {
    b->ArgName("repeats")->Arg(500)->Arg(2000)->Arg(8000)->Unit(benchmark::kMillisecond)->UseRealTime();
}
BENCHMARK(DeleteHubSources)
    ->ArgName("n")
    ->Arg(4000)
    ->Arg(16000)
    ->Arg(64000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(OpenRepeatedConnections)->Apply(Repeats);
BENCHMARK(NewAfterRepeatedConnections)->Apply(Repeats);
BENCHMARK(CloseRepeatedConnections)->Apply(Repeats);

}  // namespace
