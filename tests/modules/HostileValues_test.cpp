// Values no editor gives, as damaged or hand-edited documents can hold them: every module
// renders them without a NaN, an infinity or a crash, plays them as their held values, and
// its Process allocates nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>

#include "core/document/SWDocument.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundIn.h"
#include "core/signal/MGNoise.h"
#include "core/signal/PropertyText.h"
#include "modules/ModuleMakers.h"
#include "modules/common/ValueGuards.h"
#include "modules/combs/SW5Combs.h"
#include "modules/paraeq/SWMonoParametric.h"
#include "modules/paraeq/SWStereoParametric.h"
#include "modules/shaper/SWShaper.h"
#include "modules/spatialiser/SWSSpat.h"
#include "platform/seams/messages.h"
#include "platform/seams/posting.h"
#include "platform/sync/DenormalGuard.h"
#include "tests/core/AllocCounter.h"
#include "tests/core/PinnedSecond.h"
#include "tests/TempDir.h"
#include "tests/core/patch/PatchTestKit.h"
#include "tests/modules/common/WaveFiles.h"
#include "tests/modules/ModuleRig.h"

using namespace testkit;

namespace {

const double kInf = std::numeric_limits<double>::infinity();
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kHostile[] = {kNaN, kInf, -kInf, 1e308, -1e308, 0.0, -1.0, 4.9e-324, 1e9, -3e4};

// One module type under test: renders with a sine on every inlet after `setup`.
struct Type {
    const char* name;
    std::function<void(const std::function<void(MGSignalProcessor&)>&, int, std::vector<std::vector<float>>&)> render;
};

template <class P>
Type Make(const char* name) {
    return {name, [](const std::function<void(MGSignalProcessor&)>& setup, int blocks,
                     std::vector<std::vector<float>>& out) {
                Rig<P> rig;
                const Signal sines[] = {Sine(220, 0.7), Sine(330, 0.7)};
                for (int i = 0; i < rig.proc.GetInletCount() && i < 2; ++i) rig.Feed(i, sines[i]);
                setup(rig.proc);
                out = rig.Render(blocks);
            }};
}

const std::vector<Type>& Types() {
    static const std::vector<Type> types = {Make<SWMonoParametric>("MParaEQ"), Make<SWStereoParametric>("SParaEQ"),
                                            Make<SW5Combs>("5Combs"), Make<SWSSpat>("SSpat"),
                                            Make<SWShaper>("Shaper")};
    return types;
}

// Gains up so that the module sounds (the combs and the shaper start silent).
void Loud(MGSignalProcessor& p) {
    MGPropertyTable& t = p.GetPropertyTable();
    for (const char* name : {"InputGain", "OutputGain"})
        if (t.IndexOf(name) >= 0) dynamic_cast<MGDoubleProperty&>(t.FindProperty(name)).SetValue(1.0);
}

bool Finite(const std::vector<std::vector<float>>& out) {
    for (const auto& o : out)
        if (!AllFinite(o)) return false;
    return true;
}

}  // namespace

TEST(HostileValues, EachValueOnEachPropertyRendersFinite) {
    for (const Type& type : Types()) {
        std::vector<std::vector<float>> out;
        int count = 0;
        type.render([&](MGSignalProcessor& p) { count = p.GetPropertyTable().GetCount(); }, 0, out);
        for (int index = 0; index < count; ++index) {
            for (double v : kHostile) {
                type.render(
                    [&](MGSignalProcessor& p) {
                        Loud(p);
                        if (auto* d = dynamic_cast<MGDoubleProperty*>(&p.GetPropertyTable().GetProperty(index)))
                            d->SetValue(v);
                    },
                    12, out);
                ASSERT_TRUE(Finite(out)) << type.name << " property " << index << " = " << v;
            }
        }
        // All of them at once.
        for (double v : kHostile) {
            type.render(
                [&](MGSignalProcessor& p) {
                    MGPropertyTable& t = p.GetPropertyTable();
                    for (int i = 0; i < t.GetCount(); ++i)
                        if (auto* d = dynamic_cast<MGDoubleProperty*>(&t.GetProperty(i))) d->SetValue(v);
                },
                12, out);
            ASSERT_TRUE(Finite(out)) << type.name << " every property = " << v;
        }
    }
}

// The same through the document text, with the extremes a text can hold.
TEST(HostileValues, DocumentTextsRenderFinite) {
    plat::QueuedPosting posting;
    plat::ScopedPosting usePosting(posting);
    plat::ScriptedMessages messages;
    plat::ScopedMessages useMessages(messages);
    const std::pair<const char*, const char*> texts[] = {
        {"MParaEQ", "{ 1e308, -1e308, 0, 0, 1e308, -5, 1e300, 400, 0, 1e308 }"},
        {"SParaEQ", "{ -1, 400, 1e-320, 22050, -400, 44100, -1, -1e308, 1e308, -1e308 }"},
        {"5Combs", "{ 1e308, 0, -1, 1e-320, 1e308, 22050, 0, -1, 1e-320, 1e308, -1e308, 1e308, -1e308, 0, 1, 1 }"},
        {"SSpat", "{ \"1e308,1e308, -1e308,0, 0,-1e308\", 1e308, -1e308, 1e308, 1e308, 1e308, 1e308, 1e308, 1e308, "
                  "-1, -1e308 }"},
        {"SSpat", "{ \"0,-1.5, 0,-1.5, 0,-1.5\", 0, 0, 0, 1, 0, 1, 1, 1, 1, 1 }"},  // where h + depth is 0
        {"SSpat", "{ \"\", 0, -1, 0, 5, -3, 20, 2, 1, 10, 2 }"},
        {"SSpat", "{ \"0,0.5, -0.5,-0.2, 0.5,-0.2\", 1, -1, 1e9, 5, 1e-300, 20, 2, 0, 1, 0.5 }"},
        {"Shaper", "{ 1e308, 1e308, 1e308, -1e308, 1e308, -1e308, 1e308, -1e308, 1e308, -1e308, 1e308, -1e308, "
                   "1e308, -1e308, 1e308, -1e308, 1e308, -1e308, 1e308, -1e308, 1e308, -1e308, 1e308, -1e308, "
                   "1e308, -1e308, 1e308, -1e308, 1e308, -1e308 }"},
        {"Shaper", "{ -1e308, -1e308, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, "
                   "0, 0 }"},
    };
    for (const auto& [typeName, typeText] : texts) {
        const char* text = typeText;  // a lambda may not capture a structured binding in clang 14
        for (const Type& type : Types()) {
            if (std::string(type.name) != typeName) continue;
            std::vector<std::vector<float>> out;
            type.render(
                [&](MGSignalProcessor& p) {
                    std::istringstream is(text);
                    p.ReadProperties(is);
                    ASSERT_FALSE(is.fail()) << text;
                },
                40, out);
            EXPECT_TRUE(Finite(out)) << typeName << " " << text;
        }
    }
}

TEST(HostileValues, ProcessAllocatesNothing) {
    for (const Type& type : Types()) {
        std::vector<std::vector<float>> out;
        type.render(
            [&](MGSignalProcessor& p) {
                Loud(p);
                MGDynSigContext& context = *p.GetContext();
                plat::DenormalGuard ftz;
                for (int b = 0; b < 3; ++b) context.ProcessBlock();
                // Every value changed at once, the path and the curve included.
                if (auto* spat = dynamic_cast<SWSSpat*>(&p)) spat->pathSegments.SetValue("0,1, 1,0, 0,-1, -1,0.5");
                MGPropertyTable& t = p.GetPropertyTable();
                for (int i = 0; i < t.GetCount(); ++i)
                    if (auto* d = dynamic_cast<MGDoubleProperty*>(&t.GetProperty(i))) d->SetValue(d->GetValue() * 0.5 + 0.25);
                // Only the processor and the feeder run: the recorder would keep its blocks.
                AllocCounter count;
                for (int b = 0; b < 20; ++b) {
                    p.MixInlets();
                    p.Process();
                }
                EXPECT_EQ(count.Allocations(), 0) << type.name;
            },
            0, out);
    }
}

// Every type, every stored number, through the document: a value no editor gives (beyond the
// float and int ranges, -0) plays as the value held within the property's range would,
// sample for sample, at every outlet and output port, and it is finite; once sane values are
// read back the two play alike again. A value that a property cannot hold at all (a float
// beyond the float range, an int beyond 32 bits) is refused by the reader and never gets in.
namespace {

constexpr int kHostileBlocks = 12;
constexpr int kSaneBlocks = 12;

// Where a module holds a value within other bounds than its property's range says.
struct OwnHold {
    const char* type;
    const char* property;
    double low, high;
};
const OwnHold kOwnHolds[] = {
    {"Bassline", "LFORate", 0.0, 1.0},  // a new bass line stores 0, below the knob's 0.1
    {"SSpat", "PathOriginX", -1.0, 1.0},  // the editor's bounds
    {"SSpat", "PathOriginY", -1.0, 1.0},
    {"SSpat", "PathScale", 0.1, 5.0},
    {"SSpat", "PathRotation", -6.2831852, 6.2831852},
    {"MParaEQ", "BP1Bandwidth", 20.0, 2000.0},  // a new equaliser stores 20, below the editor's 85
    {"MParaEQ", "BP2Bandwidth", 20.0, 2000.0},
    {"SParaEQ", "BP1Bandwidth", 20.0, 2000.0},
    {"SParaEQ", "BP2Bandwidth", 20.0, 2000.0},
};

// What makes a type sound in the table, beyond its levels raised: a name and the start of
// the names it sets.
struct Sounding {
    const char* type;
    const char* names;
    const char* text;
};
const Sounding kSounding[] = {
    {"SoundIn", "UseADC", "0"},   {"SoundIn", "Active", "1"},      {"Drums", "Gates_", "-1"},
    {"4x4Matrix", "Gate", "1"},   {"8x8Matrix", "Gate", "1"},      {"SDelay", "LeftDelay", "10"},
    {"SDelay", "RightDelay", "10"},
};

// Hostile texts by kind; each parses for its kind.
const char* const kHostileReals[] = {"1e308", "-1e308", "1e39", "-0", "2147483648", "9223372036854775808"};
const char* const kHostileInts[] = {"-0", "2147483647", "-2147483648"};
const char* const kHostileRanges[] = {"-0 -0", "2147483648 9223372036854775808", "-3.4e38 3.4e38",
                                      "3.4e38 -3.4e38"};
const char* const kHostileEights[] = {"-128 -128 -128 -128 -128 -128 -128 -128",
                                      "2147483647 2147483647 2147483647 2147483647 2147483647 2147483647 "
                                      "2147483647 2147483647",
                                      "127 -0 127 -1 127 1 127 -127"};

struct Stored {
    std::string name;
    std::uint16_t kind;
    double low, high;  // the bounds the module holds it within; equal: none
    std::string text;  // as a new one writes it, levels raised so that the type sounds
};

class HostileTable : public ::testing::Test, protected patchtest::MemorySeams {
protected:
    void SetUp() override {
        pin = std::make_unique<testkit::PinnedSecond>(4711);
        doc = SWDocument::CreateInstance(dialogs, nullptr);
        RegisterModuleMakers();
        testkit::WriteWave(sample, 44100, 2, 44100, [](unsigned i, int c) { return int((i * 7919u + unsigned(c) * 104729u) % 40000u) - 20000; });
    }
    void TearDown() override {
        delete doc;
        pin.reset();
    }

    std::vector<Stored> Describe(const std::string& type) {
        doc->New();
        std::vector<Stored> values;
        SWContraption* c = doc->CreateContraptionByType(type);
        if (!c) return values;
        const MGPropertyTable& table = c->GetProcessor()->GetPropertyTable();
        for (int i : table.StoredIndices()) {
            const MGPropertyInfo& info = table.GetInfo(i);
            std::ostringstream os;
            table.GetProperty(i).Write(os);
            Stored s{info.name, table.GetProperty(i).GetKind(), info.minimum, info.maximum, os.str()};
            for (const OwnHold& h : kOwnHolds)
                if (type == h.type && s.name == h.property) s.low = h.low, s.high = h.high;
            const bool level = s.name == "Volume" || s.name == "Amplitude" || s.name.find("Gain") != std::string::npos ||
                               s.name.rfind("Volume_", 0) == 0 || s.name.rfind("Amp_", 0) == 0;
            if (level && s.kind == MGProperty::KindDouble && s.text == "0") s.text = "0.5";
            for (const Sounding& k : kSounding)
                if (type == k.type && s.name.rfind(k.names, 0) == 0) s.text = k.text;
            // The sample players play a file (a recorder keeps its empty name).
            if (s.kind == MGProperty::KindCString && (s.name.rfind("File", 0) == 0 || s.name == "InputFile"))
                s.text = "\"" + sample + "\"";
            values.push_back(s);
        }
        doc->New();
        return values;
    }

    static std::string Text(const std::vector<Stored>& values, std::size_t at = SIZE_MAX, const std::string& with = {}) {
        std::string s = "{ ";
        for (std::size_t k = 0; k < values.size(); ++k) s += (k ? ", " : "") + (k == at ? with : values[k].text);
        return s + " }";
    }

    // The hostile text as the module plays it: each number held within the bounds, -0 as 0.
    static std::string HeldText(const Stored& s, const std::string& hostile) {
        if (s.low == s.high) return hostile;
        std::istringstream is(hostile);
        std::string out, word;
        while (is >> word) {
            double v = std::strtod(word.c_str(), nullptr);
            if (s.kind == MGProperty::KindRange) v = static_cast<float>(v);
            v = std::clamp(v, s.low, s.high) + 0.0;
            out += (out.empty() ? "" : " ") +
                   (s.kind == MGProperty::KindInt ? std::to_string(static_cast<long>(v)) : proptext::FormatDouble(v));
        }
        return out;
    }

    static std::vector<std::string> Hostile(std::uint16_t kind) {
        switch (kind) {
            case MGProperty::KindDouble: return {std::begin(kHostileReals), std::end(kHostileReals)};
            case MGProperty::KindInt: return {std::begin(kHostileInts), std::end(kHostileInts)};
            case MGProperty::KindRange: return {std::begin(kHostileRanges), std::end(kHostileRanges)};
            case MGProperty::Kind8Chars: return {std::begin(kHostileEights), std::end(kHostileEights)};
            default: return {};  // a bool is 0 or 1, a text is no number
        }
    }

    // Every outlet and every output port, block after block, of one contraption read from a
    // document line holding `first`, with a sine on each inlet but the last of several (so that
    // a ring modulator plays its carrier); after a while it is given `then` and plays on.
    std::vector<std::vector<float>> Play(const std::string& type, const std::string& first, const std::string& then) {
        bool changed = false;
        const std::string text = ".swh 0.6\ncontraptions:\n\t" + type + "\t" + type + "_1\t" + first +
                                 "\t{ }{ }{ 0 0 F Z Z 0 0 Z Z Z Z  }\t\nend\n";
        EXPECT_TRUE(doc->ReadFromString(text, changed)) << text;
        std::vector<std::vector<float>> out;
        if (doc->GetContraptionCount() != 1) return out;
        MGSignalProcessor& p = *doc->GetContraption(0)->GetProcessor();
        MGDynSigContext& context = doc->GetContext();
        std::vector<std::unique_ptr<Source>> sines;
        for (int i = 0; i < std::max(1, p.GetInletCount() - 1) && i < p.GetInletCount(); ++i) {
            sines.push_back(std::make_unique<Source>(Sine(220.0 * (i + 1), 0.7)));
            sines.back()->SetContext(&context);
            context.Connect(sines.back().get(), 0, &p, i);
        }
        auto recorder = std::make_unique<Recorder>(std::max(1, p.GetOutletCount()));
        recorder->SetContext(&context);
        for (int o = 0; o < p.GetOutletCount(); ++o) context.Connect(&p, o, recorder.get(), o);
        doc->StartClock();
        plat::DenormalGuard ftz;
        std::vector<float> ports;
        for (int b = 0; b < kHostileBlocks + kSaneBlocks; ++b) {
            if (b == kHostileBlocks) {
                std::istringstream is(then);
                p.ReadProperties(is);
            }
            // SoundIn plays its file as the export pulls it, without device input.
            float peakLeft = 0.0f, peakRight = 0.0f;
            if (SWSoundIn* in = SWIOContraptionPool::Instance().GetSoundIn()) in->PullBlock(nullptr, 0, 2, peakLeft, peakRight);
            doc->ProcessBlock();
            for (int port = 0; port < SWIOContraptionPool::kPorts; ++port) {
                const MGSignal* left = nullptr;
                const MGSignal* right = nullptr;
                if (!SWIOContraptionPool::Instance().GetOutputPortBuffers(port, left, right)) continue;
                ports.insert(ports.end(), left->Data(), left->Data() + MGBlockSize);
                ports.insert(ports.end(), right->Data(), right->Data() + MGBlockSize);
            }
        }
        out = recorder->tracks;
        out.push_back(ports);
        recorder.reset();
        sines.clear();
        doc->New();
        return out;
    }

    patchtest::FakeDialogs dialogs;
    SWDocument* doc = nullptr;
    std::unique_ptr<testkit::PinnedSecond> pin;  // the noise seeds of every type made here
    plat::QueuedPosting posting;
    plat::ScopedPosting usePosting{posting};
    testkit::TempDir tmp;
    const std::string sample = tmp.Path("noise.wav");
};

}  // namespace

TEST_F(HostileTable, EveryNumberOfEveryTypePlaysAsItsHeldValueAndRecovers) {
    std::vector<std::string> faults;
    for (int m = 0; m < SWContraptionFactory::Instance().GetMakerCount(); ++m) {
        const std::string type(SWContraptionFactory::Instance().GetMaker(m)->GetTypeName());
        const std::vector<Stored> values = Describe(type);
        const std::string sane = Text(values);
        for (std::size_t k = 0; k < values.size(); ++k) {
            for (const std::string& hostile : Hostile(values[k].kind)) {
                const std::string where = type + " " + values[k].name + " = " + hostile;
                const auto played = Play(type, Text(values, k, hostile), sane);
                bool finite = true;
                for (const auto& o : played) finite = finite && AllFinite(o);
                if (!finite) {
                    faults.push_back(where + ": not finite");
                    continue;
                }
                if (played != Play(type, Text(values, k, HeldText(values[k], hostile)), sane))
                    faults.push_back(where + ": plays otherwise than " + HeldText(values[k], hostile));
            }
        }
    }
    EXPECT_TRUE(faults.empty()) << faults.size() << " faults, the first:\n"
                                << [&] {
                                       std::string s;
                                       for (std::size_t i = 0; i < faults.size() && i < 40; ++i) s += faults[i] + "\n";
                                       return s;
                                   }();
}

TEST(HostileValues, MinusZeroIsHeldAsZero) {
    // 1 / -0 is minus infinity, and pow(0.001, -inf) is infinite.
    for (double v : {-0.0, 0.0}) EXPECT_FALSE(std::signbit(modguard::HoldWithin(v, 0.0, 10.0))) << v;
    EXPECT_EQ(modguard::HoldWithin(std::numeric_limits<double>::quiet_NaN(), 0.02, 10.0), 0.02);
}
