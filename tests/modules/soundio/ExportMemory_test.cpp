// An export starts from empty memories: the same patch exported again, after live playing or with
// changed values set back, gives the same file as the first export and as the document opened
// afresh, read back by Python's wave module; nothing of what was played before sounds in it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/ExportRenderer.h"
#include "core/document/SWDocument.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundIn.h"
#include "modules/ModuleMakers.h"
#include "tests/TempDir.h"
#include "tests/core/AllocCounter.h"
#include "tests/core/patch/PatchTestKit.h"
#include "tests/modules/common/WaveFiles.h"
#include "tests/modules/soundio/WaveReadBack.h"

namespace {

class ExportMemoryTest : public ::testing::Test, protected patchtest::MemorySeams {
protected:
    void SetUp() override {
        doc = SWDocument::CreateInstance(dialogs, nullptr);
        RegisterModuleMakers();
    }
    void TearDown() override { delete doc; }

    SWContraption* Make(const std::string& type) {
        SWContraption* c = doc->CreateContraptionByType(type);
        EXPECT_NE(c, nullptr) << type;
        return c;
    }
    // A property's value as a document line gives it.
    static void Set(SWContraption& c, const std::string& name, const std::string& text) {
        MGPropertyTable& t = c.GetProcessor()->GetPropertyTable();
        ASSERT_GE(t.IndexOf(name), 0) << c.GetTypeName() << " " << name;
        std::istringstream in(text);
        t.FindProperty(name).Read(in);
        ASSERT_FALSE(in.fail()) << c.GetTypeName() << " " << name << " " << text;
    }
    // A file name, as the editor sets it.
    static void SetFile(SWContraption& c, const std::string& name, const std::string& path) {
        MGProperty& p = c.GetProcessor()->GetPropertyTable().FindProperty(name);
        ASSERT_EQ(p.GetKind(), MGProperty::KindCString) << c.GetTypeName() << " " << name;
        static_cast<MGCStringProperty&>(p).SetValue(path);
    }

    // Live blocks, as the engine runs them: SoundIn and the AuxIns hear the device first.
    void PlayLive(int blocks, float input) {
        SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
        std::vector<std::int16_t> device(2 * MGBlockSize);
        for (int b = 0; b < blocks; ++b) {
            for (unsigned i = 0; i < device.size(); ++i)
                device[i] = static_cast<std::int16_t>(input * 32767.0f * std::sin(0.01f * float(i + b * 512)));
            float l = 0.0f, r = 0.0f;
            if (SWSoundIn* in = pool.GetSoundIn()) in->PullBlock(device.data(), 0, 2, l, r);
            for (int port = 1; port < SWIOContraptionPool::kPorts; ++port) {
                MGSignal* left = nullptr;
                MGSignal* right = nullptr;
                if (!pool.GetInputPortBuffers(port, left, right)) continue;
                left->Fill(input);
                right->Fill(-input);
            }
            doc->ProcessBlock();
        }
    }

    // An export's file and its bytes; the samples as Python reads them (ReadBack).
    struct Take {
        std::string path;
        std::string bytes;
        std::vector<std::int16_t> samples;
    };
    Take Export(const std::string& name, std::int64_t preRoll, std::int64_t frames) {
        Take t{tmp.Path(name + ".wav"), {}, {}};
        SWExportRenderer::Observer quiet;
        EXPECT_EQ(SWExportRenderer::Run(*doc, t.path, preRoll, frames, false, quiet),
                  SWExportRenderer::Outcome::Written);
        std::ifstream in(t.path, std::ios::binary);
        t.bytes.assign(std::istreambuf_iterator<char>(in), {});
        return t;
    }
    // Every take read in one run of Python.
    void ReadBack(std::vector<Take*> takes, std::int64_t frames) {
        std::vector<std::pair<std::string, std::string>> files;
        for (Take* t : takes) files.emplace_back(t->path, t->path + ".raw");
        const std::vector<testkit::ReadBack> r = testkit::ReadWithPython(files);
        for (std::size_t k = 0; k < takes.size(); ++k) {
            EXPECT_EQ(r[k].header, "2 2 44100 " + std::to_string(frames) + "\n") << takes[k]->path;
            takes[k]->samples = r[k].samples;
        }
    }

    patchtest::FakeDialogs dialogs;
    SWDocument* doc = nullptr;
    testkit::TempDir tmp;
};

// The first frame at which two takes differ, or -1.
long FirstDifference(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b) {
    if (a.size() != b.size()) return 0;
    const auto m = std::mismatch(a.begin(), a.end(), b.begin());
    return m.first == a.end() ? -1 : long(m.first - a.begin()) / 2;
}

int Peak(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int peak = 0;
    for (std::size_t i = from; i < to && i < s.size(); ++i) peak = std::max(peak, std::abs(int(s[i])));
    return peak;
}

}  // namespace

// A tone through a 200 ms delay heard wet only: every export begins with 200 ms of silence,
// never with the tail of the export or of the playing before it.
TEST_F(ExportMemoryTest, ADelayedToneStartsSilentInEveryExport) {
    SWContraption* gen = Make("TestGen");
    SWContraption* delay = Make("SDelay");
    SWContraption* out = Make("SoundOut");
    Set(*gen, "Amplitude", "0.5");
    Set(*gen, "Frequency", "1000");
    Set(*delay, "LeftDelay", "200");
    Set(*delay, "RightDelay", "200");
    Set(*delay, "WetDryMix", "1");
    ASSERT_TRUE(doc->Connect(*gen, 0, *delay, 0));
    ASSERT_TRUE(doc->Connect(*delay, 0, *out, 0));
    ASSERT_TRUE(doc->Connect(*delay, 1, *out, 1));

    const std::int64_t second = 44100, silent = 8820;  // 200 ms
    Take first = Export("first", 0, second);
    Take again = Export("again", 0, second);
    PlayLive(300, 0.0f);
    Take afterPlaying = Export("after", 0, second);
    ReadBack({&first, &again, &afterPlaying}, second);

    EXPECT_EQ(Peak(first.samples, 0, 2 * silent), 0) << "the first 200 ms are silent";
    EXPECT_GT(Peak(first.samples, 2 * silent, first.samples.size()), 10000) << "then the tone comes";
    EXPECT_EQ(FirstDifference(first.samples, again.samples), -1) << "exported twice";
    EXPECT_EQ(FirstDifference(first.samples, afterPlaying.samples), -1) << "exported after live playing";
    EXPECT_TRUE(first.bytes == again.bytes && first.bytes == afterPlaying.bytes);
}

// With and without a pre-roll (what it leaves behind fades in it; without one the first block
// shows it).
class ExportMemoryEveryType : public ExportMemoryTest, public ::testing::WithParamInterface<std::int64_t> {};

// A patch that holds every registered type, each of them processed, into SoundOut: one chain
// from all the sources through every effect, mixer, buss and matrix, a loop closed through a
// gain, and beside the chain's end the types that delay it (which would hold back what the
// chain does in the first block). Exported as it was made; again after live playing in which
// every value changed and was set back (the change still to be taken when the export starts),
// the mutes and the freeze went on and off, the device inputs played and the clock ran
// elsewhere; once more after further playing; and as the document opened afresh: the four
// files are the same.
TEST_P(ExportMemoryEveryType, GivesTheSameFileWhateverWasPlayedBefore) {
    const std::string drum = testkit::WriteWave(tmp.Path("drum.wav"), 44100, 1, 11025, [](unsigned i, int) {
        return int(20000.0 * std::exp(-double(i) / 2000.0) * std::sin(0.07 * i));
    });
    const std::string loop = testkit::WriteWave(tmp.Path("loop.wav"), 44100, 2, 44100, [](unsigned i, int c) {
        return int(8000.0 * std::sin((c ? 0.013 : 0.011) * i) * std::sin(0.0007 * i));
    });
    const std::string grains = testkit::WriteWave(tmp.Path("grains.wav"), 22050, 1, 22050, [](unsigned i, int) {
        return int(12000.0 * std::sin(0.05 * i + std::sin(0.001 * i)));
    });

    std::vector<SWContraption*> sources, chain, delaying, all;
    SWContraption* out = nullptr;
    for (int i = 0; i < doc->GetMakerCount(); ++i) {
        std::string type, category;
        ASSERT_TRUE(doc->GetMakerInfo(i, type, category));
        SWContraption* c = Make(type);
        ASSERT_NE(c, nullptr);
        all.push_back(c);
        if (type == "SoundOut") out = c;
        // The bass line plays its own tone while its inlet is free.
        if (c->GetInletCount() == 0 || type == "Bassline")
            sources.push_back(c);
        else if (type == "SDelay" || type == "DLGranulator" || type == "SSpat")
            delaying.push_back(c);
        else if (c->GetOutletCount() > 0)
            chain.push_back(c);
    }
    ASSERT_NE(out, nullptr);
    ASSERT_GT(chain.size(), 40u);

    // Levels that let the sound through every link.
    for (SWContraption* c : all) {
        MGPropertyTable& t = c->GetProcessor()->GetPropertyTable();
        const std::string type = c->GetTypeName();
        const bool mixing = type.find("Mixer") != std::string::npos || type.find("Gain") != std::string::npos;
        for (int k = 0; k < t.GetCount(); ++k) {
            const std::string name = t.GetInfo(k).name;
            if (mixing && (name == "MasterGain" || name.rfind("Gain", 0) == 0)) Set(*c, name, "1");
        }
    }
    SWContraption* feedback = nullptr;
    for (SWContraption* c : all) {
        const std::string type = c->GetTypeName();
        if (type == "TestGen") {
            Set(*c, "Amplitude", "0.2");
            Set(*c, "Waveform", "0");  // noise
        }
        if (type == "Drums") {
            Set(*c, "Volume", "0.8");
            Set(*c, "Volume_0", "1");
            Set(*c, "Gates_0", "286331153");  // every fourth step
            Set(*c, "Mutes_1", "1");
            SetFile(*c, "File_0", drum);
        }
        if (type == "Bassline") Set(*c, "Volume", "0.4");
        if (type == "10Harmonics") Set(*c, "Gain", "0.2");
        if (type == "LoopPlayer") SetFile(*c, "File", loop);
        if (type == "BubbleBlower") {
            SetFile(*c, "File", grains);
            Set(*c, "Density", "30");
        }
        if (type == "5Combs") Set(*c, "InputGain", "0.2");
        if (type == "Shaper") {
            Set(*c, "InputGain", "0.3");
            Set(*c, "OutputGain", "0.3");
        }
        if (type == "4x4Matrix" || type == "8x8Matrix") {
            Set(*c, "Gate0_0", "1");
            Set(*c, "Gate1_1", "1");
        }
        if (type == "DLGranulator") {
            Set(*c, "DelayTime", "20 60");
            Set(*c, "Feedback", "0.5");
        }
        if (type == "DigiGrunge") Set(*c, "Decimation", "3.5");
        if (type == "MGain") {
            feedback = c;
            Set(*c, "Gain", "0.5");
        }
    }
    ASSERT_NE(feedback, nullptr);

    SWContraption& first = *chain.front();
    for (SWContraption* s : sources)
        for (int o = 0; o < s->GetOutletCount(); ++o)
            ASSERT_TRUE(doc->Connect(*s, o, first, std::min(o, first.GetInletCount() - 1)));
    for (std::size_t k = 0; k + 1 < chain.size(); ++k) {
        SWContraption& from = *chain[k];
        SWContraption& to = *chain[k + 1];
        ASSERT_TRUE(doc->Connect(from, 0, to, 0));
        // A second inlet would turn the ring modulator into a multiplier of its inputs.
        if (from.GetOutletCount() > 1 && to.GetInletCount() > 1 && to.GetTypeName() != "RingAM") {
            ASSERT_TRUE(doc->Connect(from, 1, to, 1));
            // A mono or pan-pot mixer sums the two sides: each at half.
            const char kind = to.GetTypeName()[0];
            if (to.GetTypeName().find("Mixer") != std::string::npos && (kind == 'M' || kind == 'P')) {
                Set(to, "Gain_0", "0.5");
                Set(to, "Gain_1", "0.5");
            }
        }
    }
    SWContraption& last = *chain.back();
    ASSERT_EQ(delaying.size(), 3u);
    for (SWContraption* c : {&last, delaying[0], delaying[1], delaying[2]}) {
        if (c != &last) {
            ASSERT_TRUE(doc->Connect(last, 0, *c, 0));
        }
        ASSERT_TRUE(doc->Connect(*c, 0, *out, 0));
        ASSERT_TRUE(doc->Connect(*c, 1, *out, 1));
    }
    ASSERT_TRUE(doc->Connect(*feedback, 0, *feedback, 0));
    for (SWContraption* c : all)
        EXPECT_TRUE(doc->GetContext().IsScheduled(c->GetProcessor())) << c->GetTypeName() << " is processed";
    ASSERT_EQ(doc->GetContext().GetActiveLimiters().size(), 1u) << "the loop has its limiter";

    const std::int64_t preRoll = GetParam(), frames = 88200;
    Take made = Export("made", preRoll, frames);

    // Other playing: every value elsewhere, the mutes and the freeze on, the inputs loud.
    std::vector<std::string> texts;
    for (SWContraption* c : all) {
        std::ostringstream os;
        c->GetProcessor()->WriteProperties(os);
        texts.push_back(os.str());
        MGPropertyTable& t = c->GetProcessor()->GetPropertyTable();
        const std::string type = c->GetTypeName();
        if (type == "SoundIn" || type == "SoundOut") continue;
        for (int k = 0; k < t.GetCount(); ++k) {
            const MGPropertyInfo& info = t.GetInfo(k);
            if (t.GetProperty(k).GetKind() != MGProperty::KindDouble || !(info.minimum < info.maximum)) continue;
            auto& p = static_cast<MGDoubleProperty&>(t.GetProperty(k));
            p.SetValue(p.GetValue() == info.maximum ? info.minimum : info.maximum * 0.7 + info.minimum * 0.3);
        }
        for (const char* name : {"Mute", "Freeze"})
            if (t.IndexOf(name) >= 0) Set(*c, name, "1");
    }
    doc->SetClockPosition(1234.5);
    doc->StartClock();
    PlayLive(400, 0.9f);
    // Every value back: the export starts with each change still to be taken. (Freeze is not
    // stored.)
    for (std::size_t k = 0; k < all.size(); ++k) {
        std::istringstream in(texts[k]);
        all[k]->GetProcessor()->ReadProperties(in);
        MGPropertyTable& t = all[k]->GetProcessor()->GetPropertyTable();
        if (t.IndexOf("Freeze") >= 0) Set(*all[k], "Freeze", "0");
    }
    {
        // What the export does first, on its own.
        AllocCounter count;
        doc->GetContext().ClearMemory();
        EXPECT_EQ(count.Allocations(), 0) << "the memories are cleared where they are";
    }
    Take afterChanges = Export("changes", preRoll, frames);
    EXPECT_TRUE(doc->IsClockRunning()) << "the clock runs on after the export";
    PlayLive(200, 0.5f);
    Take afterPlaying = Export("playing", preRoll, frames);
    // And as the document opened afresh exports it.
    bool changed = false;
    ASSERT_TRUE(doc->ReadFromString(doc->WriteToString(), changed));
    Take opened = Export("opened", preRoll, frames);
    ReadBack({&made, &afterChanges, &afterPlaying, &opened}, frames);

    const long clipped = std::count_if(made.samples.begin(), made.samples.end(),
                                       [](std::int16_t v) { return std::abs(int(v)) >= 32767; });
    EXPECT_GT(Peak(made.samples, 0, made.samples.size()), 1000) << "the chain is heard";
    EXPECT_LT(clipped, long(made.samples.size() / 100)) << "and hardly clipped, which would hide a difference";
    EXPECT_EQ(FirstDifference(made.samples, afterChanges.samples), -1) << "after values changed and set back";
    EXPECT_EQ(FirstDifference(made.samples, afterPlaying.samples), -1) << "after playing on";
    EXPECT_EQ(FirstDifference(made.samples, opened.samples), -1) << "opened afresh";
    EXPECT_TRUE(made.bytes == afterChanges.bytes && made.bytes == afterPlaying.bytes && made.bytes == opened.bytes);
}

INSTANTIATE_TEST_SUITE_P(PreRoll, ExportMemoryEveryType, ::testing::Values(std::int64_t(0), std::int64_t(44100)));
