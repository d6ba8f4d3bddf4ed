// The plug-ins users have: every library in the install folder of Debian's
// VST 2 plug-in packages goes through the same scan. Each one that loads
// gives its name, its parameters and its sound (an effect changes a test
// tone), survives a document round trip and unloads; one that cannot be
// hosted is reported with its path and skipped. Quietly skipped when no such
// package is installed.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <iostream>

#include "modules/vst/VSTContraptionFrm.h"
#include "tests/app/EditorFixture.h"
#include "tests/modules/common/RenderKit.h"
#include "tests/modules/vst/VstTestKit.h"

using namespace vsttest;

namespace {

// Where Debian's packages put their VST 2 libraries.
const char* const kInstallFolders[] = {"/usr/lib/vst", "/usr/local/lib/vst"};

// A 440 Hz sine at half scale, going on from block to block.
class ToneSource : public MGDynSigPipe {
public:
    ToneSource() : MGDynSigPipe(nullptr, 0, 1) {}
    void Process() override {
        for (unsigned i = 0; i < MGBlockSize; ++i, ++n)
            OutletSignal(0)[i] = 0.5f * float(std::sin(2.0 * M_PI * 440.0 * double(n) / MGSampleRate));
    }
    long n = 0;
};

// The plug-in's outlets while the tone feeds every inlet, over a fresh rig.
struct Rendered {
    std::vector<std::vector<float>> outs;
    std::vector<float> tone;
};

Rendered Render(VSTSignalProcessor& p, int blocks) {
    testkit::RenderRig rig(p);
    std::vector<ToneSource> sources(static_cast<std::size_t>(p.GetInletCount()));
    ToneSource reference;
    for (int i = 0; i < p.GetInletCount(); ++i) {
        sources[std::size_t(i)].SetContext(&rig.context);
        rig.context.Connect(&sources[std::size_t(i)], 0, &p, i);
    }
    rig.context.RebuildOrder();
    Rendered r;
    for (int b = 0; b < blocks; ++b) {
        rig.Render(1);
        reference.Process();
        const MGSignal& s = reference.OutletSignal(0);
        r.tone.insert(r.tone.end(), s.Data(), s.Data() + MGBlockSize);
    }
    for (int o = 0; o < p.GetOutletCount(); ++o) r.outs.push_back(rig.Out(o));
    for (auto& s : sources) s.SetContext(nullptr);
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
