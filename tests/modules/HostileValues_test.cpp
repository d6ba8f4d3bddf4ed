// Values no editor gives, as damaged or hand-edited documents can hold them: every filter and
// shaping module renders them without a NaN, an infinity or a crash, and its Process
// allocates nothing.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <sstream>

#include "modules/combs/SW5Combs.h"
#include "modules/paraeq/SWMonoParametric.h"
#include "modules/paraeq/SWStereoParametric.h"
#include "modules/shaper/SWShaper.h"
#include "modules/spatialiser/SWSSpat.h"
#include "platform/seams/messages.h"
#include "platform/seams/posting.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/ModuleTestKit.h"

using namespace modtest;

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
                Rig<P> rig({Sine(220, 0.7), Sine(330, 0.7)});
                setup(*rig.processor);
                rig.Run(blocks);
                out = rig.recorder->out;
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
