/*
 * Checks the per-block sample arithmetic of MGSignal: construction, copying, the in-place
 * operations and the finiteness test. Inputs are mostly ramps, whose samples differ from one index
 * to the next, so a result taken from the wrong position shows up. The arithmetic runs from one
 * table that pairs each operation with a per-sample formula, and a single loop applies both and
 * compares them.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <string>

#include "core/signal/MGSignal.h"

namespace {

// Each sample is computed from its index instead of by repeated adding, so rounding does not build
// up along the block. Ramp(2, 0.5) gives 2 + 0.5 * 10 = 7 at index 10.
MGSignal Ramp(float start, float step) {
    MGSignal s;
    for (unsigned i = 0; i < MGBlockSize; ++i) s[i] = start + step * float(i);
    return s;
}

}  // namespace

TEST(MGSignal, NewSignalsAreSilentAndTheSilentSignalIsZero) {
    MGSignal plain;
    MGSignal filled(0.5f);
    for (unsigned i = 0; i < MGBlockSize; ++i) {
        EXPECT_EQ(plain[i], 0.0f);
        EXPECT_EQ(filled[i], 0.5f);
        EXPECT_EQ(MGSilentSignal[i], 0.0f);
    }
}

TEST(MGSignal, CopiesOwnTheirSamples) {
    MGSignal a = Ramp(1.0f, 1.0f);
    MGSignal b(a);
    // Overwriting the source after the copy exposes shared storage: b[10] must still be 1 + 10 =
    // 11, not 0. The assignment below is checked the same way, at index 255.
    a.Fill(0.0f);
    EXPECT_EQ(b[10], 11.0f);
    MGSignal c;
    c = b;
    b.Fill(3.0f);
    EXPECT_EQ(c[255], 256.0f);
}

TEST(MGSignal, ElementWiseOperations) {
    // this starts as 1, 2, 3 ...; a = 2, 2.5, 3 ...; b = 4 everywhere; k = 2.
    const MGSignal a = Ramp(2.0f, 0.5f);
    const MGSignal b(4.0f);
    struct Case {
        std::string name;
        std::function<MGSignal&(MGSignal&)> op;
        std::function<float(float t, float a)> expect;
    };
    // The formulas get only the old sample t and a's sample; the constants 2 and 4 in them stand
    // for k and b. At index 51, AddProduct starts from t = 52 and a = 27.5, giving 52 + 27.5 * 4 =
    // 162.
    const Case cases[] = {
        {"Copy", [&](MGSignal& s) -> MGSignal& { return s.Copy(a); }, [](float, float x) { return x; }},
        {"Fill", [&](MGSignal& s) -> MGSignal& { return s.Fill(2.0f); }, [](float, float) { return 2.0f; }},
        {"Add", [&](MGSignal& s) -> MGSignal& { return s.Add(a); }, [](float t, float x) { return t + x; }},
        {"AddScalar", [&](MGSignal& s) -> MGSignal& { return s.AddScalar(2.0f); }, [](float t, float) { return t + 2; }},
        {"Subtract", [&](MGSignal& s) -> MGSignal& { return s.Subtract(a); }, [](float t, float x) { return t - x; }},
        {"SubtractScalar", [&](MGSignal& s) -> MGSignal& { return s.SubtractScalar(2.0f); },
         [](float t, float) { return t - 2; }},
        {"Multiply", [&](MGSignal& s) -> MGSignal& { return s.Multiply(a); }, [](float t, float x) { return t * x; }},
        {"Scale", [&](MGSignal& s) -> MGSignal& { return s.Scale(2.0f); }, [](float t, float) { return t * 2; }},
        {"Divide", [&](MGSignal& s) -> MGSignal& { return s.Divide(a); }, [](float t, float x) { return t / x; }},
        {"DivideScalar", [&](MGSignal& s) -> MGSignal& { return s.DivideScalar(2.0f); },
         [](float t, float) { return t / 2; }},
        {"AddScaled(a,k)", [&](MGSignal& s) -> MGSignal& { return s.AddScaled(a, 2.0f); },
         [](float t, float x) { return t + x * 2; }},
        {"AddScaled(k,a)", [&](MGSignal& s) -> MGSignal& { return s.AddScaled(2.0f, a); },
         [](float t, float x) { return t + x * 2; }},
        {"AddProduct", [&](MGSignal& s) -> MGSignal& { return s.AddProduct(a, b); },
         [](float t, float x) { return t + x * 4; }},
        {"SetScaled(a,k)", [&](MGSignal& s) -> MGSignal& { return s.SetScaled(a, 2.0f); },
         [](float, float x) { return x * 2; }},
        {"SetScaled(k,a)", [&](MGSignal& s) -> MGSignal& { return s.SetScaled(2.0f, a); },
         [](float, float x) { return x * 2; }},
        {"SetProduct", [&](MGSignal& s) -> MGSignal& { return s.SetProduct(a, b); },
         [](float, float x) { return x * 4; }},
    };
    for (const Case& c : cases) {
        // The operations change their signal in place, so each case needs a fresh ramp.
        MGSignal s = Ramp(1.0f, 1.0f);
        // Comparing addresses proves that the operation returns the very signal it was given; an
        // equal copy would fail.
        EXPECT_EQ(&c.op(s), &s) << c.name << " returns the signal for chaining";
        for (unsigned i = 0; i < MGBlockSize; i += 51)
            EXPECT_FLOAT_EQ(s[i], c.expect(1.0f + float(i), a[i])) << c.name << " at " << i;
    }
}

TEST(MGSignal, TellsWhetherEverySampleIsFinite) {
    MGSignal s(0.25f);
    EXPECT_TRUE(s.AllFinite());
    const float bad[] = {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                         -std::numeric_limits<float>::infinity()};
    for (float v : bad)
        for (unsigned at : {0u, 97u, MGBlockSize - 1}) {
            // The other samples are large but finite, so the single bad one, placed first, inside
            // or last, must decide the answer.
            MGSignal t(1e38f);
            t[at] = v;
            EXPECT_FALSE(t.AllFinite()) << v << " at " << at;
        }
    // Both ends of the positive finite range, the smallest subnormal and the largest float, must
    // still count as finite.
    MGSignal tiny(std::numeric_limits<float>::denorm_min());
    tiny[3] = std::numeric_limits<float>::max();
    EXPECT_TRUE(tiny.AllFinite());
}
