// The plug-ins users have: every library in the folders the program scans
// without VST_PATH goes through the same scan. Each one loads or is refused
// with one box that names it and the reason; each one that loads gives its
// name, its parameters and finite output, survives a document round trip
// with its values bit for bit and unloads. The libraries of the plug-in
// packages that tools/setup.sh installs (those tools/plugin_packages names)
// are listened to as well: an effect changes a test tone, and the reopened
// patch sounds the same sample for sample. Any other plug-in's sound is its
// own. On an X11 display their own editors open, and a setting made in one
// with the mouse survives the document. Quietly skipped when no plug-in is
// installed; under the thread sanitizer, a library it cannot map is skipped
// with that reason.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "app/ExportRenderer.h"
#include "modules/ModuleMakers.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "modules/vst/VSTContraptionFrm.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/plugin/PluginFolders.h"
#include "platform/sync/DenormalGuard.h"
#include "tests/OwnUserFolders.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"
#include "tests/app/EditorFixture.h"
#include "tests/modules/ModuleRig.h"
#include "tests/modules/vst/VstTestKit.h"
#include "tests/platform/WaitUntil.h"

using namespace vsttest;

namespace {

// Plug-ins write their settings and caches into the user's folders: here,
// into the test's own; and only the system's plug-in folders are searched.
struct OwnHome {
    testkit::OwnUserFolders folders;
    testkit::ScopedEnv vstPath{"VST_PATH"};
};

// The folders the program scans when VST_PATH is not set (the user's are
// the test's own, and empty).
std::vector<std::string> SystemFolders() { return plat::PluginSearchFolders(""); }

// The plug-in packages that tools/setup.sh installs, as the list it reads
// names them: one a line, lines starting with # are comments. A list that
// cannot be read, names nothing or holds what is no package name gives an
// error: the tests fail on it rather than quietly listen to nothing.
struct PackageList {
    std::vector<std::string> names;
    std::string error;
};

PackageList ReadPackageList(const std::string& path) {
    PackageList list;
    std::ifstream file(path);
    if (!file) {
        list.error = "cannot read the plug-in package list " + path;
        return list;
    }
    std::string line;
    while (std::getline(file, line)) {
        const auto first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        const std::string name = line.substr(first, line.find_last_not_of(" \t\r") + 1 - first);
        const bool valid = std::all_of(name.begin(), name.end(), [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '+' || c == '.';
        });
        if (!valid) {
            list.error = path + ": \"" + name + "\" is not one package name";
            return list;
        }
        list.names.push_back(name);
    }
    if (file.bad()) list.error = "cannot read the plug-in package list " + path;
    else if (list.names.empty()) list.error = path + " names no package";
    return list;
}

PackageList SetUpPackages() { return ReadPackageList(SW_PLUGIN_PACKAGES); }

// The libraries of those packages that are installed, by their real paths.
std::set<std::string> SetUpLibraries(const std::vector<std::string>& packages) {
    std::string names;
    for (const std::string& p : packages) names += " " + p;
    std::set<std::string> libraries;
    FILE* pipe = popen(("dpkg-query -L" + names + " 2>/dev/null").c_str(), "r");
    if (!pipe) return libraries;
    char buffer[4096];
    while (fgets(buffer, sizeof buffer, pipe)) {
        std::string path(buffer);
        while (!path.empty() && (path.back() == '\n' || path.back() == '\r')) path.pop_back();
        std::error_code ec;
        const std::filesystem::path real = std::filesystem::canonical(path, ec);
        if (!ec && real.extension() == ".so") libraries.insert(real.string());
    }
    pclose(pipe);
    return libraries;
}

bool IsSetUpLibrary(const std::set<std::string>& setUp, const std::string& path) {
    std::error_code ec;
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    return !ec && setUp.count(real.string()) > 0;
}

// The plug-in's outlets while the tone feeds every inlet, over a fresh rig.
struct Rendered {
    std::vector<std::vector<float>> outs;
    std::vector<float> tone;
};

Rendered Render(VSTSignalProcessor& p, int blocks) {
    // A 440 Hz sine at half scale, going on from block to block.
    const testkit::Signal tone = testkit::Sine(440.0, 0.5);
    testkit::Rig rig(p);
    for (int i = 0; i < p.GetInletCount(); ++i) rig.Feed(i, tone);
    rig.Render(size_t(blocks));
    Rendered r;
    for (long n = 0; n < long(blocks) * long(MGBlockSize); ++n) r.tone.push_back(tone(n));
    for (int o = 0; o < p.GetOutletCount(); ++o) r.outs.push_back(rig.Out(o));
    return r;
}

bool AllFinite(const Rendered& r) {
    for (const auto& out : r.outs)
        if (!testkit::AllFinite(out)) return false;
    return true;
}

float Distance(const std::vector<float>& a, const std::vector<float>& b, std::size_t from) {
    float d = 0.0f;
    for (std::size_t i = from; i < a.size() && i < b.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

// Values of every kind of float a plug-in holds: thirds and twelfths, which
// no six digits carry, and quarters, which any do.
double FractionalValue(int i) { return double(float(double((i * 5) % 11 + 1) / 12.0)); }

class RealPluginsTest : public HostFixture {
protected:
    OwnHome home;
};

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool kThreadSanitizer = false;
#endif

// The thread sanitizer keeps shadow memory beside every mapping, in fixed
// ranges: a library that maps where it cannot follow ends the process (exit
// 66) with one of these. Any other end of the process is a failure.
bool SanitizerCannotMap(int status, const std::string& output) {
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 66) return false;
    for (const char* cannot : {"ThreadSanitizer can not mmap the shadow memory",
                               "ThreadSanitizer: unexpected memory mapping", "ThreadSanitizer failed to allocate"})
        if (output.find(cannot) != std::string::npos) return true;
    return false;
}

// In the probing process: the makers' index to start at. It makes each
// plug-in from there on, renders it a little and deletes it, saying which
// one it is at before it starts on it, and then unloads them all.
constexpr const char* kProbeFrom = "SW_REAL_PLUGINS_PROBE_FROM";
constexpr const char* kProbing = "probing plug-in ";
constexpr const char* kUnloading = "unloading the probed plug-ins";

void Probe(const std::vector<VSTContraptionMaker*>& makers, std::size_t from, SWDocument& doc) {
    for (std::size_t i = from; i < makers.size(); ++i) {
        std::cout << kProbing << i << "\n" << std::flush;
        if (SWContraption* c = doc.CreateContraptionByType(makers[i]->GetTypeName())) {
            Render(*Processor(c), 8);
            doc.DeleteContraption(c);
        }
    }
    std::cout << kUnloading << "\n" << std::flush;
    ReleaseVSTPluginMakers();
}

// The libraries the thread sanitizer cannot map, with its words: this test
// run again in child processes that probe every plug-in, each child taking
// up after the library that ended the one before. Other ends of a child are
// failures, and stop the probing.
std::map<std::string, std::string> SanitizerUnmappable(const std::vector<VSTContraptionMaker*>& makers) {
    std::map<std::string, std::string> unmappable;
    const std::string self = "/proc/" + std::to_string(getpid()) + "/exe";  // even when rebuilt meanwhile
    std::size_t from = 0;
    while (from < makers.size()) {
        const testkit::ScopedEnv probeFrom(kProbeFrom, std::to_string(from));
        // A child that the sanitizer ends leaves its temporary folders: they are made in
        // one of this run's, which goes with everything in it.
        const testkit::TempDir childTemp;
        const testkit::ScopedEnv tmp("TMPDIR", childTemp.str());
        // The child runs the one test, and writes no report of the run's.
        const testkit::ScopedEnv report("GTEST_OUTPUT"), shards("GTEST_TOTAL_SHARDS"), shard("GTEST_SHARD_INDEX"),
            shardStatus("GTEST_SHARD_STATUS_FILE");
        FILE* pipe = popen((self + " --gtest_filter=RealPluginsTest.EveryInstalledLibrary 2>&1").c_str(), "r");
        if (!pipe) {
            ADD_FAILURE() << "cannot start the probing process";
            break;
        }
        std::string output;
        char buffer[4096];
        while (fgets(buffer, sizeof buffer, pipe)) output += buffer;
        const int status = pclose(pipe);
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) break;
        const auto at = output.rfind(kProbing);
        if (!SanitizerCannotMap(status, output) || at == std::string::npos ||
            output.find(kUnloading, at) != std::string::npos) {
            ADD_FAILURE() << "probing the plug-ins failed:\n" << output;
            break;
        }
        const std::size_t ended = std::stoul(output.substr(at + std::string(kProbing).size()));
        const auto words = output.find("ThreadSanitizer", at);
        unmappable[makers.at(ended)->GetLibraryPath()] = output.substr(words, output.find('\n', words) - words);
        from = ended + 1;
    }
    return unmappable;
}

}  // namespace

// The list is read as tools/setup.sh reads it; one that would have the tests
// listen to nothing is an error.
TEST(PluginPackageList, OneNameALineAndNothingElse) {
    struct Case {
        const char* text;
        std::vector<std::string> names;  // none: an error
    };
    const Case cases[] = {
        {"# comment\n\ndpf-plugins-vst\n  zam-plugins \t\r\nlibfoo2.0+x", {"dpf-plugins-vst", "zam-plugins", "libfoo2.0+x"}},
        {"", {}},
        {"# only comments\n\n  # and blanks\n", {}},
        {"dpf-plugins-vst zam-plugins\n", {}},
        {"plugin_packages=(dpf-plugins-vst)\n", {}},
    };
    testkit::TempDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::ofstream(dir.Path("list")) << c.text;
        const PackageList list = ReadPackageList(dir.Path("list"));
        if (c.names.empty()) {
            EXPECT_NE(list.error, "");
        } else {
            EXPECT_EQ(list.error, "");
            EXPECT_EQ(list.names, c.names);
        }
    }
    EXPECT_NE(ReadPackageList(dir.Path("missing")).error, "");
    EXPECT_EQ(SetUpPackages().error, "") << "the list the tests use";
}

// Under the thread sanitizer a plug-in is skipped only when the sanitizer
// could not map it; every other end of the probing process is a failure.
TEST(SanitizerProbe, OnlyTheSanitizersInabilityToMapSkips) {
    const int exited66 = 66 << 8, exited1 = 1 << 8, segfault = SIGSEGV;
    const std::string cannot = "==7==ERROR: ThreadSanitizer failed to allocate 0x2000 (8192) bytes at address "
                               "7b1000000000 (errno: 12)\n";
    struct Case {
        int status;
        std::string output;
        bool skipped;
    };
    const Case cases[] = {
        {exited66, "probing plug-in 3\n" + cannot, true},
        {exited66, "FATAL: ThreadSanitizer can not mmap the shadow memory\n", true},
        {exited66, "WARNING: ThreadSanitizer: data race (pid=7)\n", false},
        {exited1, cannot, false},
        {segfault, cannot, false},
        {0, "", false},
    };
    for (const Case& c : cases) EXPECT_EQ(SanitizerCannotMap(c.status, c.output), c.skipped) << c.status << " " << c.output;
}

TEST_F(RealPluginsTest, EveryInstalledLibrary) {
    for (const std::string& folder : SystemFolders())
        if (std::filesystem::is_directory(folder)) scanned.Scan(folder);
    const PackageList packages = SetUpPackages();
    ASSERT_EQ(packages.error, "");
    const std::vector<VSTContraptionMaker*> makers = VSTPluginMakers();
    if (makers.empty()) GTEST_SKIP() << "no VST 2 plug-in package is installed";
    const std::set<std::string> setUp = SetUpLibraries(packages.names);

    if (const char* from = std::getenv(kProbeFrom)) return Probe(makers, std::stoul(from), *doc);
    // Under the thread sanitizer every plug-in is probed in a process of its
    // own first: one the sanitizer cannot map is skipped, saying why, instead
    // of ending the run.
    const std::map<std::string, std::string> unmappable =
        kThreadSanitizer ? SanitizerUnmappable(makers) : std::map<std::string, std::string>();
    const std::size_t settle = 32 * MGBlockSize;  // past the plug-ins' own ramps
    std::vector<std::string> loaded, refused;
    int listened = 0, setUpHosted = 0, setUpUnmappable = 0;
    for (VSTContraptionMaker* maker : makers) {
        SCOPED_TRACE(maker->GetLibraryPath());
        const bool ours = IsSetUpLibrary(setUp, maker->GetLibraryPath());
        if (unmappable.count(maker->GetLibraryPath())) {
            setUpUnmappable += ours;
            continue;
        }
        setUpHosted += ours;
        messages.clear();
        SWContraption* c = doc->CreateContraptionByType(maker->GetTypeName());
        if (!c) {
            posting.RunPending();
            const auto shown = messages.shown();
            ASSERT_EQ(shown.size(), 1u) << "a refusal is one box";
            EXPECT_EQ(shown[0].caption, "Unsupported VST Plugin");
            EXPECT_NE(shown[0].text.find("\n" + maker->GetLibraryPath() + "\n"), std::string::npos)
                << "it names the library: " << shown[0].text;
            std::string named = shown[0].text.substr(shown[0].text.find('\n') + 2);
            std::replace(named.begin(), named.end(), '\n', ' ');
            refused.push_back(named);
            EXPECT_FALSE(ours) << "a plug-in of the set-up packages is refused";
            continue;
        }
        VSTSignalProcessor* p = Processor(c);
        const int count = p->GetParameterCount();

        // Its name and parameters.
        EXPECT_FALSE(maker->GetTypeName().empty());
        EXPECT_EQ(c->GetName(), maker->GetTypeName() + "_1");
        EXPECT_EQ(count, p->GetEffect()->numParams);
        MGPropertyTable& table = p->GetPropertyTable();
        for (int i = 0; i < count; ++i) {
            EXPECT_LE(table.GetInfo(i).name.size(), 8u);
            EXPECT_TRUE(std::isfinite(p->GetParameter(i)->GetValue())) << table.GetInfo(i).name;
        }

        // Its sound. Any plug-in gives finite output, as it is or with every
        // parameter moved. One of the set-up packages is listened to: an
        // effect changes the tone and gives something that is not silence;
        // an analyser passes the tone on as it came. An instrument without
        // inputs (nothing plays it here) renders.
        std::string sound = "instrument";
        const int blocks = ours ? 64 : 8;  // enough to see every output finite
        if (p->GetOutletCount() > 0) {
            const Rendered first = Render(*p, blocks);
            for (int i = 0; i < count; ++i) {
                const double v = p->GetParameter(i)->GetValue();
                p->GetParameter(i)->SetValue(v < 0.5 ? 0.9 : 0.1);
            }
            const Rendered moved = Render(*p, blocks);
            EXPECT_TRUE(AllFinite(first) && AllFinite(moved)) << "its output is finite";
            if (!ours) {
                sound = "sound not judged";
            } else if (p->GetInletCount() > 0) {
                float change = 0.0f, peak = 0.0f;
                bool passed = false;
                for (std::size_t o = 0; o < first.outs.size(); ++o) {
                    change = std::max(change, Distance(first.outs[o], first.tone, settle));
                    change = std::max(change, Distance(moved.outs[o], first.outs[o], settle));
                    peak = std::max({peak, testkit::Peak(first.outs[o], settle), testkit::Peak(moved.outs[o], settle)});
                    passed = passed || Distance(first.outs[o], first.tone, 0) < 1e-6f;
                }
                EXPECT_GT(peak, 1e-3f) << "no sound at all";
                EXPECT_TRUE(change > 1e-3f || passed) << "neither changed nor passed on";
                sound = change > 1e-3f ? "changes the tone" : "passes the tone on unchanged";
            }
        }
        doc->DeleteContraption(c);

        // A fresh instance set to values no six digits carry, saved and
        // opened again: the same values bit for bit, and the same sound as a
        // fresh instance so set (when the plug-in sounds the same twice: one
        // that draws noise of its own does not).
        auto freshlySet = [&]() -> SWContraption* {
            SWContraption* made = doc->CreateContraptionByType(maker->GetTypeName());
            if (!made) return nullptr;
            for (int i = 0; i < count; ++i) Processor(made)->GetParameter(i)->SetValue(FractionalValue(i));
            Processor(made)->Reset();  // as reading does: switched off and on, with the values sent
            return made;
        };
        const int compared = ours ? 32 : 4;
        Rendered before;
        bool reproducible = false;
        if (ours) {
            c = freshlySet();
            ASSERT_NE(c, nullptr) << "made once, made again";
            before = Render(*Processor(c), compared);
            doc->DeleteContraption(c);
            c = freshlySet();
            ASSERT_NE(c, nullptr);
            reproducible = Render(*Processor(c), compared).outs == before.outs;
            doc->DeleteContraption(c);
        }
        c = freshlySet();
        ASSERT_NE(c, nullptr);
        c->StorePreset(4);
        const std::string text = doc->WriteToString();
        bool changed = false;
        EXPECT_TRUE(doc->ReadFromString(text, changed));
        SWContraption* again = SWContraptionFactory::Instance().FindContraption(maker->GetTypeName() + "_1");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(&again->GetMaker(), maker);
        VSTSignalProcessor* q = Processor(again);
        ASSERT_EQ(q->GetParameterCount(), count);
        for (int i = 0; i < count; ++i)
            EXPECT_EQ(std::bit_cast<std::uint64_t>(q->GetParameter(i)->GetValue()),
                      std::bit_cast<std::uint64_t>(FractionalValue(i)))
                << q->GetPropertyTable().GetInfo(i).name;
        EXPECT_EQ(again->IsPresetStored(4), count > 0) << "a preset of no values is no preset";
        const Rendered after = Render(*q, compared);
        EXPECT_TRUE(AllFinite(after));
        if (ours && reproducible) {
            ++listened;
            EXPECT_EQ(after.outs, before.outs) << "the reopened patch sounds the same, sample for sample";
        } else if (ours) {
            sound += "; not the same twice";
        }
        loaded.push_back(maker->GetTypeName() + " (" + std::to_string(count) + " parameters, " +
                         std::to_string(q->GetInletCount()) + " in, " + std::to_string(q->GetOutletCount()) +
                         " out; " + sound + ")");
        doc->DeleteContraption(again);
    }
    // Unloading every library: none may take the program down with it.
    ReleaseVSTPluginMakers();

    std::cout << "plug-ins loaded: " << loaded.size() << " (" << listened << " reopened and compared)\n";
    for (const auto& l : loaded) std::cout << "  " << l << "\n";
    std::cout << "plug-ins refused: " << refused.size() << "\n";
    for (const auto& r : refused) std::cout << "  " << r << "\n";
    if (!unmappable.empty()) {
        std::cout << "plug-ins skipped, the thread sanitizer cannot map them: " << unmappable.size() << "\n";
        for (const auto& [library, words] : unmappable) std::cout << "  " << library << ": " << words << "\n";
    }
    EXPECT_FALSE(loaded.empty() && unmappable.empty());
    if (setUpHosted > 0 || setUpUnmappable == 0) {
        EXPECT_EQ(listened > 0, !setUp.empty());
    }
}

// On an X11 display, every plug-in of the set-up packages with an editor of
// its own shows it inside the form, sized to its rectangle, and closes it
// with the form. (Other packages' editors are theirs, and many: a machine
// with a family of a hundred plug-ins would spend minutes on them.) Skipped
// elsewhere (the offscreen tests); run under a virtual X display.
namespace {
class RealPluginEditorsTest : public edtest::EditorFixture {
protected:
    // Runs the event loop, as the program's does between a user's actions.
    void RunEventLoop(int milliseconds) {
        for (int waited = 0; waited < milliseconds; waited += 10) {
            QApplication::processEvents();
            posting.RunPending();
            plat::SleepMs(10);
        }
    }

    OwnHome home;
    ScannedMakers scanned;
    plat::QueuedPosting posting;
    plat::ScopedPosting usePosting{posting};
};
}  // namespace

TEST_F(RealPluginEditorsTest, OwnEditorsOnX11) {
    const PackageList packages = SetUpPackages();
    ASSERT_EQ(packages.error, "");
    if (!TVSTContraptionForm::EmbeddingAvailable()) GTEST_SKIP() << "no X11 display";
    for (const std::string& folder : SystemFolders())
        if (std::filesystem::is_directory(folder)) scanned.Scan(folder);
    const std::set<std::string> setUp = SetUpLibraries(packages.names);
    int shown = 0;
    for (VSTContraptionMaker* maker : VSTPluginMakers()) {
        if (!IsSetUpLibrary(setUp, maker->GetLibraryPath())) continue;
        SCOPED_TRACE(maker->GetLibraryPath());
        SWContraption* c = doc->CreateContraptionByType(maker->GetTypeName());
        ASSERT_NE(c, nullptr);
        VSTSignalProcessor* p = Processor(c);
        c->ShowForm();
        auto* e = dynamic_cast<TVSTContraptionForm*>(c->GetFormState().GetForm());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->ShowsPluginEditor(), p->HasPluginEditor());
        if (e->ShowsPluginEditor()) {
            EXPECT_TRUE(e->IsPluginEditorOpen());
            EXPECT_GT(e->ClientWidth(), 0);
            for (int i = 0; i < 5; ++i) {
                QApplication::processEvents();
                p->DispatchUnlocked(effEditIdle);
            }
            ++shown;
        }
        doc->DeleteContraption(c);  // closes the editor, then the plug-in
        QApplication::processEvents();
    }
    if (setUp.empty()) GTEST_SKIP() << "no plug-in package of tools/plugin_packages is installed";
    std::cout << "plug-in editors shown: " << shown << "\n";
    EXPECT_GT(shown, 0);
}

// amsynth draws its editor with a toolkit of its own (GTK), whose handlers
// sit in the event loop that the program runs. Shown, deleted, and its type
// given up (the only way the program unloads a library, in these tests): the
// library stays loaded, and the event loop goes on without calling into code
// that is gone.
TEST_F(RealPluginEditorsTest, AToolkitsEditorShownAndDeletedLeavesTheEventLoopWhole) {
    if (!TVSTContraptionForm::EmbeddingAvailable()) GTEST_SKIP() << "no X11 display";
    const std::string library = "/usr/lib/vst/amsynth_vst.so";
    if (!std::filesystem::exists(library)) GTEST_SKIP() << library << " is not installed (tools/setup.sh installs it)";
    PluginFolder folder;
    std::filesystem::create_symlink(library, folder.dir.path() / "amsynth_vst.so");
    scanned.Scan(folder.Path());
    SWContraption* c = doc->CreateContraptionByType("amsynth_vst");
    ASSERT_NE(c, nullptr);
    c->ShowForm();
    auto* e = dynamic_cast<TVSTContraptionForm*>(c->GetFormState().GetForm());
    ASSERT_TRUE(e && e->IsPluginEditorOpen());
    RunEventLoop(300);
    doc->DeleteContraption(c);
    ReleaseVSTPluginMakers();
    RunEventLoop(500);
    EXPECT_TRUE(PluginLog(library).Loaded()) << "kept loaded once its editor was shown";
}

// The user drags the Master slider of Debian's 3 Band EQ down in the
// plug-in's own editor (synthetic X input), saves the document, opens it
// again and renders it: the plug-in gets back what the user set, and the
// patch sounds as it did before saving. The plug-in tells the host the
// slider's value in dB, not 0..1; the document must hold its 0..1 value.
namespace {

// The patch's output: port 0, 16-bit left and right, from a reset.
std::vector<std::int16_t> RenderDocument(SWDocument& doc) {
    constexpr unsigned kFrames = 64 * MGBlockSize;
    std::vector<std::int16_t> samples(2 * kFrames);
    doc.Reset();
    plat::DenormalGuard ftz;
    SWExportRenderer::RenderChunk(doc, samples.data(), kFrames);
    return samples;
}

// The level of the second half (past the plug-in's own smoothing), in dB.
double LevelDb(const std::vector<std::int16_t>& s) {
    double sum = 0.0;
    for (std::size_t i = s.size() / 2; i < s.size(); ++i) sum += double(s[i]) * double(s[i]);
    return 10.0 * std::log10(sum / double(s.size() / 2) + 1e-9);
}

int LargestDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    int d = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) d = std::max(d, std::abs(int(a[i]) - int(b[i])));
    return a.size() == b.size() ? d : 1 << 16;
}

// Runs xdotool on the display; false when it failed.
bool XInput(const std::string& arguments) { return std::system(("xdotool " + arguments).c_str()) == 0; }

}  // namespace

TEST_F(RealPluginEditorsTest, ASettingMadeInThePluginsEditorSurvivesTheDocument) {
    if (!TVSTContraptionForm::EmbeddingAvailable()) GTEST_SKIP() << "no X11 display";
    const char* library = "/usr/lib/vst/3BandEQ-vst.so";
    if (!std::filesystem::exists(library)) GTEST_SKIP() << library << " is not installed";
    ASSERT_EQ(std::system("command -v xdotool >/dev/null"), 0) << "xdotool is installed by tools/setup.sh";
    RegisterModuleMakers();
    scanned.Scan("/usr/lib/vst");
    SWContraption* eq = doc->CreateContraptionByType("3BandEQ-vst");
    SWContraption* out = doc->CreateContraptionByType("SoundOut");
    ASSERT_TRUE(eq && out);
    for (int side = 0; side < 2; ++side) ASSERT_TRUE(doc->Connect(*eq, side, *out, side));
    // A tone into both sides, made anew for each render, as a document that
    // is opened makes it.
    SWContraption* gen = nullptr;
    auto freshTone = [&] {
        if (gen) doc->DeleteContraption(gen);
        gen = doc->CreateContraptionByType("TestGen");
        ASSERT_NE(gen, nullptr);
        auto* tone = static_cast<SWTestSignalGenerator*>(gen->GetProcessor());
        tone->amplitude.SetValue(0.5);
        tone->frequency.SetValue(1000.0);
        for (int side = 0; side < 2; ++side) ASSERT_TRUE(doc->Connect(*gen, 0, *eq, side));
    };
    freshTone();
    VSTSignalProcessor* p = Processor(eq);
    const int master = p->GetPropertyTable().IndexOf("Master");
    ASSERT_GE(master, 0);
    EXPECT_DOUBLE_EQ(p->GetParameter(master)->GetValue(), 0.5) << "0 dB";
    const std::vector<std::int16_t> untouched = RenderDocument(*doc);

    // The editor, shown; the slider's knob sits at 0 dB, (313, 138) in it.
    eq->ShowForm();
    auto* e = dynamic_cast<TVSTContraptionForm*>(eq->GetFormState().GetForm());
    ASSERT_TRUE(e && e->IsPluginEditorOpen());
    const std::string window = " --window " + std::to_string(e->Panel1->NativeWindowId()) + " ";
    auto settle = [&] {
        for (int i = 0; i < 10; ++i) {
            QApplication::processEvents();
            posting.RunPending();
            plat::SleepMs(10);
        }
    };
    settle();
    ASSERT_TRUE(XInput("mousemove" + window + "313 138 mousedown 1"));
    settle();
    ASSERT_TRUE(XInput("mousemove" + window + "313 150"));
    settle();
    ASSERT_TRUE(XInput("mousemove" + window + "313 168 mouseup 1"));
    ASSERT_TRUE(testkit::WaitUntil(
        [&] {
            QApplication::processEvents();
            posting.RunPending();
            return p->GetParameter(master)->GetValue() != 0.5;
        },
        20000))
        << "the plug-in did not report the drag";
    settle();
    const double set = p->GetParameter(master)->GetValue();
    EXPECT_GT(set, 0.2);
    EXPECT_LT(set, 0.5);
    EXPECT_FALSE(p->GetParameter(master)->IsChanged()) << "the plug-in has it already";
    const std::string shown = p->ParameterText(effGetParamDisplay, master, 20);
    EXPECT_EQ(shown[0], '-') << shown << " dB";
    freshTone();
    const std::vector<std::int16_t> edited = RenderDocument(*doc);
    EXPECT_LT(LevelDb(edited), LevelDb(untouched) - 3.0) << "quieter by the dB shown";

    // Saved, with the plug-in's 0..1 values.
    dialogs.saveNames.push_back(tmp.Path("eq.swh"));
    ASSERT_TRUE(doc->SaveAs());
    std::ostringstream values;
    p->GetPropertyTable().Write(values);
    EXPECT_NE(doc->WriteToString().find("\t3BandEQ-vst\t3BandEQ-vst_1\t" + values.str()), std::string::npos);
    for (int i = 0; i < p->GetParameterCount(); ++i) {
        EXPECT_GE(p->GetParameter(i)->GetValue(), 0.0) << i;
        EXPECT_LE(p->GetParameter(i)->GetValue(), 1.0) << i;
    }

    // Opened again and rendered: the same setting, the same sound.
    ASSERT_TRUE(doc->OpenPath(tmp.Path("eq.swh")));
    EXPECT_FALSE(doc->IsUntitled());
    SWContraption* again = SWContraptionFactory::Instance().FindContraption("3BandEQ-vst_1");
    ASSERT_NE(again, nullptr);
    VSTSignalProcessor* q = Processor(again);
    EXPECT_EQ(q->GetParameter(master)->GetValue(), set) << "the plug-in's own float, bit for bit";
    const std::vector<std::int16_t> reopened = RenderDocument(*doc);
    EXPECT_NEAR(std::stod(q->ParameterText(effGetParamDisplay, master, 20)), std::stod(shown), 1e-3)
        << "the plug-in has the setting back";
    std::cout << "levels: untouched " << LevelDb(untouched) << " edited " << LevelDb(edited) << " reopened " << LevelDb(reopened) << " diff " << LargestDifference(reopened, edited) << "\n";
    EXPECT_LE(LargestDifference(reopened, edited), 1);
    EXPECT_NEAR(LevelDb(reopened), LevelDb(edited), 0.01);
}
