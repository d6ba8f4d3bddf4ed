// The players' makers: in their places of the New menu, under "Signal
// Generators", each with its help topic, its editor and its pipes.
#include <gtest/gtest.h>

#include <memory>

#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "modules/ModuleMakers.h"

TEST(PlayerMakers, RegisteredInTheirPlacesWithTheirHelpEditorsAndPipes) {
    RegisterModuleMakers();
    SWContraptionFactory& f = SWContraptionFactory::Instance();
    const struct {
        const char* type;
        int help;
        int inlets, outlets;
    } makers[] = {{"Drums", 1004, 0, 1}, {"Bassline", 1006, 1, 1}, {"10Harmonics", 1005, 0, 1},
                  {"LoopPlayer", 1003, 0, 2}};
    // Each message carries the type, so a failure names its row. The two ASSERT_NE checks end the
    // test before a null maker or contraption is dereferenced.
    for (const auto& k : makers) {
        SWContraptionMaker* m = f.FindMaker(k.type);
        ASSERT_NE(m, nullptr) << k.type;
        EXPECT_EQ(m->GetCategory(), "Signal Generators") << k.type;
        EXPECT_EQ(m->GetHelpContext(), k.help) << k.type;
        EXPECT_FALSE(m->IsOneInstance()) << k.type;
        EXPECT_TRUE(m->HasForm()) << k.type;
        // The test owns the contraption it makes and drops it at the end of each pass; the pipe
        // counts come from its processor, not from the maker.
        std::unique_ptr<SWContraption> c(m->CreateContraption(""));
        ASSERT_NE(c, nullptr) << k.type;
        EXPECT_EQ(c->GetProcessor()->GetInletCount(), k.inlets) << k.type;
        EXPECT_EQ(c->GetProcessor()->GetOutletCount(), k.outlets) << k.type;
    }

    // TestGen, ..., Drums, Bassline, 10Harmonics, NastyReverb, ...; SSpat, LoopPlayer, 4x4Matrix.
    auto index = [&](const char* type) { return f.FindMaker(type)->GetIndex(); };
    // TestGen need only come somewhere earlier, but the others are checked as direct neighbours:
    // with Drums at i, NastyReverb must be at i + 3. Registering another maker inside either run
    // fails here even if the relative order is kept.
    EXPECT_LT(index("TestGen"), index("Drums"));
    EXPECT_EQ(index("Bassline"), index("Drums") + 1);
    EXPECT_EQ(index("10Harmonics"), index("Bassline") + 1);
    EXPECT_EQ(index("NastyReverb"), index("10Harmonics") + 1);
    EXPECT_EQ(index("LoopPlayer"), index("SSpat") + 1);
    EXPECT_EQ(index("4x4Matrix"), index("LoopPlayer") + 1);
}
