// The plug-ins users have: every library in the install folder of Debian's
// VST 2 plug-in packages goes through the same scan. Each one that loads
// gives its name, its parameters and its sound (an effect changes a test
// tone), survives a document round trip and unloads; one that cannot be
// hosted is reported with its path and skipped. On an X11 display their own
// editors open, and a setting made in one with the mouse survives the
// document. Quietly skipped when no such package is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <iostream>

#include "app/ExportRenderer.h"
#include "modules/ModuleMakers.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "modules/vst/VSTContraptionFrm.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/sync/DenormalGuard.h"
#include "tests/app/EditorFixture.h"
#include "tests/modules/ModuleRig.h"
#include "tests/modules/vst/VstTestKit.h"
#include "tests/platform/WaitUntil.h"

using namespace vsttest;

namespace {

// Where Debian's packages put their VST 2 libraries.
const char* const kInstallFolders[] = {"/usr/lib/vst", "/usr/local/lib/vst"};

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

float Distance(const std::vector<float>& a, const std::vector<float>& b, std::size_t from) {
    float d = 0.0f;
    for (std::size_t i = from; i < a.size() && i < b.size(); ++i) d = std::max(d, std::fabs(a[i] - b[i]));
    return d;
}

class RealPluginsTest : public HostFixture {};

}  // namespace

TEST_F(RealPluginsTest, EveryInstalledLibrary) {
    for (const char* folder : kInstallFolders)
        if (std::filesystem::is_directory(folder)) scanned.Scan(folder);
    const std::vector<VSTContraptionMaker*> makers = VSTPluginMakers();
    if (makers.empty()) GTEST_SKIP() << "no VST 2 plug-in package is installed";

    const std::size_t settle = 32 * MGBlockSize;  // past the plug-ins' own ramps
    std::vector<std::string> loaded, refused;
    for (VSTContraptionMaker* maker : makers) {
        SCOPED_TRACE(maker->GetLibraryPath());
        messages.clear();
        SWContraption* c = doc->CreateContraptionByType(maker->GetTypeName());
        if (!c) {
            posting.RunPending();
            std::string why;
            for (const auto& box : messages.shown()) why += " [" + box.caption + ": " + box.text + "]";
            refused.push_back(maker->GetLibraryPath() + why);
            EXPECT_FALSE(messages.shown().empty()) << "a refusal is reported";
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

        // Its sound: an effect changes the tone, as it is or with every
        // parameter moved, and gives something that is not silence; an
        // analyser passes the tone on as it came. An instrument without
        // inputs (nothing plays it here) renders.
        std::string sound = "instrument";
        if (p->GetInletCount() > 0 && p->GetOutletCount() > 0) {
            const Rendered first = Render(*p, 64);
            for (int i = 0; i < count; ++i) {
                const double v = p->GetParameter(i)->GetValue();
                p->GetParameter(i)->SetValue(v < 0.5 ? 0.9 : 0.1);
            }
            const Rendered moved = Render(*p, 64);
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
        } else if (p->GetOutletCount() > 0) {
            const Rendered r = Render(*p, 8);
            EXPECT_TRUE(testkit::AllFinite(r.outs[0]));
        }

        // A document round trip keeps the type and the parameters.
        for (int i = 0; i < count; ++i) p->GetParameter(i)->SetValue(double(i % 7 + 1) / 8.0);
        c->StorePreset(4);
        const std::string text = doc->WriteToString();
        bool changed = false;
        EXPECT_TRUE(doc->ReadFromString(text, changed));
        SWContraption* again = SWContraptionFactory::Instance().FindContraption(maker->GetTypeName() + "_1");
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(&again->GetMaker(), maker);
        VSTSignalProcessor* q = Processor(again);
        ASSERT_EQ(q->GetParameterCount(), count);
        for (int i = 0; i < count; ++i) EXPECT_DOUBLE_EQ(q->GetParameter(i)->GetValue(), double(i % 7 + 1) / 8.0);
        EXPECT_EQ(again->IsPresetStored(4), count > 0) << "a preset of no values is no preset";
        loaded.push_back(maker->GetTypeName() + " (" + std::to_string(count) + " parameters, " +
                         std::to_string(q->GetInletCount()) + " in, " + std::to_string(q->GetOutletCount()) +
                         " out; " + sound + ")");
        doc->DeleteContraption(again);
    }
    // Unloading every library: none may take the program down with it.
    ReleaseVSTPluginMakers();

    std::cout << "plug-ins loaded: " << loaded.size() << "\n";
    for (const auto& l : loaded) std::cout << "  " << l << "\n";
    std::cout << "plug-ins refused: " << refused.size() << "\n";
    for (const auto& r : refused) std::cout << "  " << r << "\n";
    EXPECT_FALSE(loaded.empty());
}

// On an X11 display, every installed plug-in with an editor of its own shows
// it inside the form, sized to its rectangle, and closes it with the form.
// Skipped elsewhere (the offscreen tests); run under a virtual X display.
namespace {
class RealPluginEditorsTest : public edtest::EditorFixture {
protected:
    ScannedMakers scanned;
    plat::QueuedPosting posting;
    plat::ScopedPosting usePosting{posting};
};
}  // namespace

TEST_F(RealPluginEditorsTest, OwnEditorsOnX11) {
    if (!TVSTContraptionForm::EmbeddingAvailable()) GTEST_SKIP() << "no X11 display";
    for (const char* folder : kInstallFolders)
        if (std::filesystem::is_directory(folder)) scanned.Scan(folder);
    const std::vector<VSTContraptionMaker*> makers = VSTPluginMakers();
    if (makers.empty()) GTEST_SKIP() << "no VST 2 plug-in package is installed";
    int shown = 0;
    for (VSTContraptionMaker* maker : makers) {
        SCOPED_TRACE(maker->GetLibraryPath());
        SWContraption* c = doc->CreateContraptionByType(maker->GetTypeName());
        if (!c) continue;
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
    std::cout << "plug-in editors shown: " << shown << "\n";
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
    EXPECT_NEAR(q->GetParameter(master)->GetValue(), set, 1e-6) << "as the document writes it";
    const std::vector<std::int16_t> reopened = RenderDocument(*doc);
    EXPECT_NEAR(std::stod(q->ParameterText(effGetParamDisplay, master, 20)), std::stod(shown), 1e-3)
        << "the plug-in has the setting back";
    std::cout << "levels: untouched " << LevelDb(untouched) << " edited " << LevelDb(edited) << " reopened " << LevelDb(reopened) << " diff " << LargestDifference(reopened, edited) << "\n";
    EXPECT_LE(LargestDifference(reopened, edited), 1);
    EXPECT_NEAR(LevelDb(reopened), LevelDb(edited), 0.01);
}
