// Export as Wave through hosted plug-ins: each is rendered through a fresh
// instance of its own, given the document's values as a reopened document
// gives them, and closed on every path out; the instance that plays gets no
// call. A plug-in without a second instance, or whose second instance throws
// while it is made ready, is exported through the one that plays, and one box
// says so. A plug-in that draws from the C library's generator as it is made
// draws alike in every export. With Debian's MaGigaverb: two exports with
// playing between them, and the export of the saved document opened again,
// are the same file, read back by Python's wave module.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>

#include "app/ExportAsWaveFrm.h"
#include "app/ExportRenderer.h"
#include "app/ProgressFrm.h"
#include "core/signal/MGDynSigContext.h"
#include "modules/ModuleMakers.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "modules/vst/VSTHost.h"
#include "platform/seams/file_dialogs.h"
#include "tests/OwnUserFolders.h"
#include "tests/TempDir.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/soundio/WaveReadBack.h"
#include "tests/modules/vst/VstTestKit.h"

using namespace vsttest;

namespace {

constexpr std::int64_t kChunk = SWExportRenderer::kChunkFrames;

class Observer : public SWExportRenderer::Observer {
public:
    std::function<void(int)> onStep;  // with the number of steps so far
    int cancelAtStep = -1;
    int steps = 0;
    // What ExportedThroughPlaying was told: "name: why" for each.
    std::vector<std::string> throughPlaying;
    void ExportedThroughPlaying(const std::vector<SWExportRenderer::ThroughPlaying>& which) override {
        for (const SWExportRenderer::ThroughPlaying& t : which) throughPlaying.push_back(t.contraption + ": " + t.why);
    }
    void Step(double) override {
        ++steps;
        if (onStep) onStep(steps);
    }
    bool Cancelled() override { return cancelAtStep >= 0 && steps >= cancelAtStep; }
};

class VstExportTest : public HostFixture {
protected:
    void SetUp() override {
        HostFixture::SetUp();
        RegisterModuleMakers();
    }
    // A test plug-in in the folder as type, scanned.
    std::string Add(const std::string& variant, const std::string& type) {
        std::string path = folder.Add(variant, type + ".so");
        scanned.Scan(folder.Path());
        return path;
    }
    SWContraption* Make(const std::string& type) {
        SWContraption* c = doc->CreateContraptionByType(type);
        EXPECT_NE(c, nullptr) << type;
        return c;
    }
    // Both outlets into both inlets.
    void Pair(SWContraption& from, SWContraption& to) {
        for (int side = 0; side < 2; ++side) ASSERT_TRUE(doc->Connect(from, side, to, side));
    }
    // A contraption of the type, both outlets into a new SoundOut; none when either cannot be made.
    SWContraption* IntoSoundOut(const std::string& type) {
        SWContraption* c = Make(type);
        SWContraption* out = Make("SoundOut");
        if (!c || !out) return nullptr;
        Pair(*c, *out);
        return c;
    }
    // A tone generator, as a document line sets it.
    SWContraption* Tone(double amplitude, double frequency) {
        SWContraption* gen = Make("TestGen");
        auto* g = static_cast<SWTestSignalGenerator*>(gen->GetProcessor());
        g->amplitude.SetValue(amplitude);
        g->frequency.SetValue(frequency);
        return gen;
    }
    SWExportRenderer::Outcome Export(const std::string& path, std::int64_t preRoll, std::int64_t frames,
                                     Observer& observer) {
        return SWExportRenderer::Run(*doc, path, preRoll, frames, false, observer);
    }
    // Live blocks, as the engine runs them.
    void PlayLive(int blocks) {
        for (int b = 0; b < blocks; ++b) doc->ProcessBlock();
    }
    // The export as the user runs it: the dialog (one bar), its file dialog answered with path.
    void ExportThroughTheDialog(const std::string& path) {
        TProgressForm progress(nullptr);
        TExportAsWaveForm form(nullptr);
        plat::ScriptedFileDialogs files;
        plat::ScopedFileDialogs useFiles{files};
        files.Answer(path);
        form.FormShow();
        form.ExportButtonClick();
    }
    // The box that says which plug-ins were exported through the instances that play.
    static std::string ThroughPlayingBox(bool one, const std::string& lines) {
        return std::string(one ? "This plug-in" : "These plug-ins") +
               " could not be opened a second time for the export, so " + (one ? "it" : "each") +
               " is exported through the instance that plays. The file may then begin with what that instance "
               "still holds from playing (the tail of a reverb or a delay), and it may differ from an export of "
               "the saved document.\n" + lines;
    }

    PluginFolder folder;
    plat::ScriptedMessages boxes;
    plat::ScopedMessages useBoxes{boxes};
    testkit::TempDir tmp;
};

// The lines of one instance ("#n ..."), without the number.
std::vector<std::string> CallsOf(const PluginLog& log, int instance) {
    const std::string prefix = "#" + std::to_string(instance) + " ";
    std::vector<std::string> calls;
    for (const std::string& l : log.Lines(prefix)) calls.push_back(l.substr(prefix.size()));
    return calls;
}

}  // namespace

// The export's instance gets the calls of a document that is opened (the
// values as they would be saved, each sent after a switch off and on), then
// the export's Reset and its blocks, and goes when the export is done; what
// it tells the host changes nothing. The instance that plays gets nothing
// meanwhile, and afterwards every value it was owed: one waiting when the
// export began, one a controller changed during it. The switch between them
// allocates nothing on the audio path.
TEST_F(VstExportTest, TheExportRendersThroughAnInstanceOfItsOwn) {
    const std::string path = Add("effect", "Echo");
    SWContraption* echo = IntoSoundOut("Echo");
    ASSERT_NE(echo, nullptr);
    VSTSignalProcessor* p = Processor(echo);
    PluginLog log(path);
    p->GetParameter(0)->SetValue(0.75);  // still to be sent to the instance that plays
    log.Clear();
    // The export's instance changes a value of its own in its first block: a
    // record the host does not know, answered and dropped.
    log.AutomateInNextProcess(2, 0.875f);

    Observer observer;
    observer.onStep = [&](int step) {
        if (step == 1) p->GetParameter(1)->SetValue(0.125);  // a controller moves during the export
    };
    ASSERT_EQ(Export(tmp.Path("echo.wav"), 0, kChunk + 2560, observer), SWExportRenderer::Outcome::Written);
    EXPECT_TRUE(CallsOf(log, 1).empty()) << "the instance that plays was not called";
    EXPECT_EQ(CallsOf(log, 2),
              (std::vector<std::string>{"entry", "disp 22 0 0 0", "disp 0 0 0 0", "disp 10 0 0 44100",
                                        "disp 11 0 256 0", "disp 2 0 0 0", "disp 12 0 1 0",
                                        // as a document that is opened gives them
                                        "disp 12 0 0 0", "disp 12 0 1 0", "set 0 0.75", "set 1 0.5", "set 2 0.25",
                                        // the export's Reset, its blocks, the controller, closed
                                        "disp 12 0 0 0", "disp 12 0 1 0", "replace 256", "host 0 2 0.875 -> 0",
                                        "replace 256", "set 1 0.125", "replace 256", "disp 1 0 0 0"}));
    EXPECT_EQ(log.Alive(), 1);
    EXPECT_EQ(p->GetOfflineEffect(), nullptr);
    vsthost::ApplyPendingAutomation();
    EXPECT_FALSE(p->IsAutomationPending());
    EXPECT_EQ(p->GetParameter(2)->GetValue(), 0.25) << "what the export's instance did is its own";

    // The instance that plays gets what it was owed at its next block.
    log.Clear();
    PlayLive(1);
    EXPECT_EQ(log.Lines(), (std::vector<std::string>{"#1 set 0 0.75", "#1 set 1 0.125", "#1 replace 256"}));

    // A document opened again makes its instance with the calls its export's
    // instance gets before the export's Reset.
    log.Clear();
    bool changed = false;
    ASSERT_TRUE(doc->ReadFromString(doc->WriteToString(), changed));
    VSTSignalProcessor* q = Processor(SWContraptionFactory::Instance().FindContraption("Echo_1"));
    ASSERT_NE(q, nullptr);
    const std::vector<std::string> opened = CallsOf(log, 3);
    log.Clear();
    Observer quiet;
    ASSERT_EQ(Export(tmp.Path("again.wav"), 0, 2560, quiet), SWExportRenderer::Outcome::Written);
    EXPECT_TRUE(CallsOf(log, 3).empty());
    std::vector<std::string> expected = opened;
    for (const char* call : {"disp 12 0 0 0", "disp 12 0 1 0", "replace 256", "disp 1 0 0 0"})
        expected.push_back(call);
    EXPECT_EQ(CallsOf(log, 4), expected);
    ASSERT_FALSE(opened.empty());
    EXPECT_EQ(opened.back(), "set 2 0.25");

    // The switch, on the audio path.
    MGDynSigContext& context = doc->GetContext();
    EXPECT_TRUE(context.BeginOfflineRender().empty());
    ASSERT_NE(q->GetOfflineEffect(), nullptr);
    {
        AllocCounter count;
        doc->ProcessBlock();
        EXPECT_EQ(count.Allocations(), 0);
    }
    context.EndOfflineRender();
    EXPECT_EQ(q->GetOfflineEffect(), nullptr);
    EXPECT_EQ(log.Alive(), 1);
    EXPECT_TRUE(boxes.shown().empty());
}

// However the export ends, its instances are gone and the one that plays
// was not called.
TEST_F(VstExportTest, TheExportsInstanceIsClosedOnEveryPathOut) {
    const std::string path = Add("effect", "Echo");
    SWContraption* echo = IntoSoundOut("Echo");
    ASSERT_NE(echo, nullptr);
    PluginLog log(path);
    const struct {
        const char* name;
        std::int64_t preRoll;
        int cancelAtStep;
        bool openable;
        SWExportRenderer::Outcome outcome;
    } cases[] = {
        {"cancelled in the pre-roll", 2 * kChunk, 1, true, SWExportRenderer::Outcome::Cancelled},
        {"cancelled while written", 0, 1, true, SWExportRenderer::Outcome::Cancelled},
        {"the file cannot be made", 0, -1, false, SWExportRenderer::Outcome::OpenFailed},
    };
    int instance = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        Observer observer;
        observer.cancelAtStep = c.cancelAtStep;
        const std::string file = c.openable ? tmp.Path("cut.wav") : tmp.Path("missing/cut.wav");
        EXPECT_EQ(Export(file, c.preRoll, 3 * kChunk, observer), c.outcome);
        EXPECT_FALSE(std::filesystem::exists(file));
        ++instance;
        const std::vector<std::string> calls = CallsOf(log, instance);
        ASSERT_FALSE(calls.empty());
        EXPECT_EQ(calls.back(), "disp 1 0 0 0") << "closed";
        EXPECT_EQ(log.Alive(), 1);
        EXPECT_TRUE(CallsOf(log, 1).empty()) << "the instance that plays was not called";
        EXPECT_EQ(Processor(echo)->GetOfflineEffect(), nullptr);
    }
}

// Plug-ins that give no second instance, or one with other counts, are
// exported through the instances that play, as before, and the observer is
// told of each of them; one that gives a second instance is not named. The
// export dialog names them in one box.
TEST_F(VstExportTest, WithoutASecondInstanceTheInstanceThatPlaysRendersAndABoxSaysSo) {
    const std::string single = Add("single", "Single");
    const std::string other = Add("othercounts", "Other");
    Add("effect", "Echo");
    SWContraption* echo = Make("Echo");
    SWContraption* one = Make("Single");
    SWContraption* two = Make("Other");
    SWContraption* out = Make("SoundOut");
    ASSERT_TRUE(echo && one && two && out);
    // Processed in the order Echo, Single, Other.
    Pair(*echo, *one);
    ASSERT_TRUE(doc->Connect(*one, 0, *out, 0));
    ASSERT_TRUE(doc->Connect(*two, 0, *out, 1));
    PluginLog singleLog(single), otherLog(other);
    singleLog.Clear();
    otherLog.Clear();

    Observer observer;
    ASSERT_EQ(Export(tmp.Path("shared.wav"), 0, 2560, observer), SWExportRenderer::Outcome::Written);
    const std::vector<std::string> named = {
        "Single_1: Its entry point gave no plug-in.",
        "Other_1: The second instance has 2 inputs, 1 output and 3 parameters where the one that plays has 2 "
        "inputs, 2 outputs and 3 parameters."};
    EXPECT_EQ(observer.throughPlaying, named);
    EXPECT_TRUE(boxes.shown().empty()) << "the renderer shows no box of its own";

    EXPECT_EQ(singleLog.Lines(), (std::vector<std::string>{"refused", "#1 disp 12 0 0 0", "#1 disp 12 0 1 0",
                                                           "#1 replace 256"}))
        << "the instance that plays, reset and rendered as before";
    EXPECT_EQ(CallsOf(otherLog, 2).back(), "disp 1 0 0 0") << "the refused instance is closed";
    EXPECT_EQ(CallsOf(otherLog, 1), (std::vector<std::string>{"disp 12 0 0 0", "disp 12 0 1 0", "replace 256"}));
    EXPECT_EQ(singleLog.Alive(), 1);
    EXPECT_EQ(otherLog.Alive(), 1);

    ExportThroughTheDialog(tmp.Path("dialog.wav"));
    const std::vector<plat::ScriptedMessages::Shown> shown = boxes.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Sablewire");
    EXPECT_EQ(shown[0].icon, plat::MsgIcon::Warning);
    EXPECT_EQ(shown[0].buttons, plat::MsgButtons::Ok);
    EXPECT_EQ(shown[0].text, ThroughPlayingBox(false, "\n" + named[0] + "\n" + named[1]));
    EXPECT_TRUE(std::filesystem::exists(tmp.Path("dialog.wav")));
}

// A second instance that throws while it is switched on for the export is
// closed, its library stays loaded (what it left lives on in it), and the
// export goes through the instance that plays, which still gets the value that
// waited for it. The dialog's box names it.
TEST_F(VstExportTest, ASecondInstanceThatThrowsWhenSwitchedOnIsClosedAndTheOneThatPlaysRenders) {
    const std::string path = Add("throwon", "Fragile");
    SWContraption* fragile = IntoSoundOut("Fragile");
    ASSERT_NE(fragile, nullptr);
    VSTSignalProcessor* p = Processor(fragile);
    auto log = std::make_unique<PluginLog>(path);
    p->GetParameter(0)->SetValue(0.75);  // waits for the instance that plays
    log->Clear();

    ExportThroughTheDialog(tmp.Path("fragile.wav"));
    ASSERT_EQ(boxes.shown().size(), 1u);
    EXPECT_EQ(boxes.shown()[0].text,
              ThroughPlayingBox(true, "\nFragile_1: The plug-in failed with an exception: switched on again"));
    EXPECT_TRUE(std::filesystem::exists(tmp.Path("fragile.wav")));
    const std::vector<std::string> second = CallsOf(*log, 2);
    ASSERT_GE(second.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(second.end() - 3, second.end()),
              (std::vector<std::string>{"disp 12 0 0 0", "disp 12 0 1 0", "disp 1 0 0 0"}))
        << "switched off, on (it threw), closed";
    EXPECT_EQ(log->Alive(), 1);
    EXPECT_EQ(p->GetOfflineEffect(), nullptr);
    const std::vector<std::string> playing = CallsOf(*log, 1);
    EXPECT_EQ(std::vector<std::string>(playing.begin(), playing.begin() + 3),
              (std::vector<std::string>{"disp 12 0 0 0", "disp 12 0 1 0", "set 0 0.75"}))
        << "the export's Reset, and the value that waited";
    EXPECT_FALSE(p->GetParameter(0)->IsChanged());

    doc->DeleteContraption(fragile);
    log.reset();
    ReleaseVSTPluginMakers();
    EXPECT_TRUE(PluginLog(path).Loaded()) << "kept loaded";
}

// A plug-in that draws from the C library's generator as an instance is
// made (and adds a tenth of the number to its output): the export's instance
// draws the first number of the export's seed, whatever was drawn before, so
// two exports are the same file.
TEST_F(VstExportTest, APluginThatDrawsWhenMadeExportsTheSameTwice) {
    Add("random", "Dice");
    ASSERT_NE(IntoSoundOut("Dice"), nullptr);
    std::srand(SWExportRenderer::kPluginSeed);
    const float drawn = 0.1f * static_cast<float>(std::rand()) / static_cast<float>(RAND_MAX);
    const auto expected = static_cast<std::int16_t>(std::trunc((0.25f + drawn) * 32767.0f));  // Mix, silent inputs

    Observer quiet;
    const std::string first = tmp.Path("first.wav"), second = tmp.Path("second.wav");
    ASSERT_EQ(Export(first, 0, 2560, quiet), SWExportRenderer::Outcome::Written);
    ASSERT_NE(Make("Dice"), nullptr);  // draws
    std::rand();
    ASSERT_EQ(Export(second, 0, 2560, quiet), SWExportRenderer::Outcome::Written);
    const std::vector<testkit::ReadBack> r =
        testkit::ReadWithPython({{first, first + ".raw"}, {second, second + ".raw"}});
    for (const testkit::ReadBack& b : r) {
        ASSERT_EQ(b.samples.size(), 2u * 2560);
        EXPECT_EQ(std::count(b.samples.begin(), b.samples.end(), expected), 2 * 2560);
    }
}

// Debian's MaGigaverb, a reverb whose tail no switch off and on empties.
// A quiet tone through it into SoundOut, with a value changed in the
// instance that plays as its own editor changes one: exported, played live,
// exported again, saved, opened and exported once more. The three files are
// the same, and each starts as a reverb fed from silence does.
TEST_F(VstExportTest, AReverbsExportsAreTheSameWhateverWasPlayedOrSaved) {
    std::string library;
    for (const char* folderName : {"/usr/lib/vst", "/usr/lib/lxvst"})
        if (std::filesystem::exists(std::string(folderName) + "/MaGigaverb-vst.so"))
            library = std::string(folderName) + "/MaGigaverb-vst.so";
    if (library.empty()) GTEST_SKIP() << "MaGigaverb-vst.so of dpf-plugins-vst is not installed (tools/setup.sh installs it)";
    // Plug-ins write their settings into the user's folders: here, the test's own.
    testkit::OwnUserFolders own;
    std::filesystem::create_symlink(library, folder.dir.path() / "MaGigaverb-vst.so");
    scanned.Scan(folder.Path());
    SWContraption* gen = Tone(0.1, 440.0);
    SWContraption* verb = Make("MaGigaverb-vst");
    SWContraption* out = Make("SoundOut");
    ASSERT_TRUE(gen && verb && out);
    for (int side = 0; side < 2; ++side) ASSERT_TRUE(doc->Connect(*gen, 0, *verb, side));
    Pair(*verb, *out);
    VSTSignalProcessor* p = Processor(verb);
    ASSERT_GT(p->GetParameterCount(), 1);

    // As its own editor changes a value: the plug-in takes it and tells the host.
    VstEffectRecord* e = p->GetEffect();
    const int index = 1;
    const float value = float(p->GetParameter(index)->GetValue() * 0.7 + 0.1);
    e->setParameter(e, index, value);
    VSTAudioMasterCallback(e, hostAutomate, index, 0, nullptr, value);
    vsthost::ApplyPendingAutomation();
    posting.RunPending();
    ASSERT_NE(p->GetParameter(index)->GetValue(), 0.0);
    PlayLive(200);

    const std::int64_t frames = 44100;
    Observer quiet;
    const std::string first = tmp.Path("first.wav"), second = tmp.Path("second.wav"), reopened = tmp.Path("reopened.wav");
    ASSERT_EQ(Export(first, 0, frames, quiet), SWExportRenderer::Outcome::Written);
    PlayLive(400);
    ASSERT_EQ(Export(second, 0, frames, quiet), SWExportRenderer::Outcome::Written);
    dialogs.saveNames.push_back(tmp.Path("verb.swh"));
    ASSERT_TRUE(doc->SaveAs());
    ASSERT_TRUE(doc->OpenPath(tmp.Path("verb.swh")));
    ASSERT_EQ(Export(reopened, 0, frames, quiet), SWExportRenderer::Outcome::Written);
    EXPECT_TRUE(boxes.shown().empty());

    const std::vector<testkit::ReadBack> r =
        testkit::ReadWithPython({{first, first + ".raw"}, {second, second + ".raw"}, {reopened, reopened + ".raw"}});
    for (const testkit::ReadBack& b : r) {
        EXPECT_EQ(b.header, "2 2 44100 44100\n");
        ASSERT_EQ(b.samples.size(), std::size_t(2 * frames));
    }
    int peak = 0;
    for (std::int16_t v : r[0].samples) peak = std::max(peak, std::abs(int(v)));
    EXPECT_GT(peak, 300) << "the tone is heard";
    EXPECT_EQ(r[0].samples[0], 0) << "no tail in the first frame";
    EXPECT_EQ(r[0].samples[1], 0);
    auto differing = [&](const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
        long n = 0;
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
        return n;
    };
    EXPECT_EQ(differing(r[0].samples, r[1].samples), 0) << "exported again after playing";
    EXPECT_EQ(differing(r[0].samples, r[2].samples), 0) << "exported from the saved document opened again";
    EXPECT_EQ(testkit::FileBytes(first), testkit::FileBytes(second));
    EXPECT_EQ(testkit::FileBytes(first), testkit::FileBytes(reopened));
}
