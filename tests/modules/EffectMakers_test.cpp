// The effects' makers: registered in the New menu's order, under "Effects", each with
// its help topic and its editor.
#include <gtest/gtest.h>

#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "modules/ModuleMakers.h"

TEST(EffectMakers, RegisteredInMenuOrderWithTheirHelpAndEditors) {
    RegisterModuleMakers();
    SWContraptionFactory& f = SWContraptionFactory::Instance();
    struct {
        const char* type;
        int help;
    } makers[] = {{"NastyReverb", 1009}, {"Flanger", 1010}, {"Phaser", 1022}, {"RingAM", 1007}, {"SDelay", 1008}};
    int last = f.FindMaker("TestGen")->GetIndex();
    for (auto k : makers) {
        SWContraptionMaker* m = f.FindMaker(k.type);
        ASSERT_NE(m, nullptr) << k.type;
        EXPECT_GT(m->GetIndex(), last) << k.type;
        last = m->GetIndex();
        EXPECT_EQ(m->GetCategory(), "Effects") << k.type;
        EXPECT_EQ(m->GetHelpContext(), k.help) << k.type;
        EXPECT_FALSE(m->IsOneInstance()) << k.type;
        EXPECT_TRUE(m->HasForm()) << k.type;
    }
}
