// The mixing types in the factory: their order in the New menu, categories, help topics and
// which of them have an editor.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "modules/ModuleMakers.h"
#include "modules/common/SWWidths.h"

namespace {

// One expected row per type. Inlets and outlets count single signals, so a stereo channel takes
// two.
struct Type {
    std::string name, category;
    int help;
    bool editor;
    int inlets, outlets;
};

// The order of the rows is itself the expectation: the test compares each index with that of the
// row before, so a new type must be inserted at its place in the menu.
std::vector<Type> MixingTypesInOrder() {
    std::vector<Type> t;
    for (int w : kSWWidths) t.push_back({"M" + std::to_string(w) + "Buss", "Busses", 1018, false, w, 1});
    // Stereo inputs double the inlets: a width of 4 would give S4Buss with 8 inlets and 2 outlets.
    for (int w : kSWWidths) t.push_back({"S" + std::to_string(w) + "Buss", "Busses", 1019, false, 2 * w, 2});
    t.push_back({"Crossfader", "Mixers", 1017, true, 4, 2});
    for (int w : kSWWidths) t.push_back({"M" + std::to_string(w) + "Mixer", "Mixers", 1016, true, w, 1});
    for (int w : kSWWidths) t.push_back({"S" + std::to_string(w) + "Mixer", "Mixers", 1014, true, 2 * w, 2});
    for (int w : kSWWidths) t.push_back({"P" + std::to_string(w) + "Mixer", "Mixers", 1015, true, w, 2});
    t.push_back({"4x4Matrix", "Mixers", 1023, true, 4, 4});
    t.push_back({"8x8Matrix", "Mixers", 1023, true, 8, 8});
    t.push_back({"DigiGrunge", "Beta", 1026, true, 1, 1});
    t.push_back({"Invert", "Beta", 1028, false, 1, 1});
    t.push_back({"MGain", "Beta", 1029, true, 1, 1});
    t.push_back({"SGain", "Beta", 1029, true, 2, 2});
    t.push_back({"QGain", "Beta", 1029, true, 4, 4});
    t.push_back({"OGain", "Beta", 1029, true, 8, 8});
    return t;
}

TEST(MixingMakers, AreRegisteredInTheNewMenusOrder) {
    RegisterModuleMakers();
    SWContraptionFactory& f = SWContraptionFactory::Instance();
    // Starting below zero lets the first maker have index 0.
    int last = -1;
    for (const Type& t : MixingTypesInOrder()) {
        SWContraptionMaker* m = f.FindMaker(t.name);
        ASSERT_NE(m, nullptr) << t.name;
        // Strictly rising, but gaps are allowed, so other types may stand between two rows.
        EXPECT_GT(m->GetIndex(), last) << t.name;
        last = m->GetIndex();
        EXPECT_EQ(m->GetCategory(), t.category) << t.name;
        EXPECT_EQ(m->GetHelpContext(), t.help) << t.name;
        EXPECT_EQ(m->HasForm(), t.editor) << t.name;
        EXPECT_FALSE(m->IsOneInstance()) << t.name;

        // The test owns the contraption it gets here. Past the null check it uses only EXPECTs, so
        // a wrong count still reaches the delete.
        SWContraption* c = m->CreateContraption("");
        ASSERT_NE(c, nullptr) << t.name;
        EXPECT_EQ(c->GetProcessor()->GetInletCount(), t.inlets) << t.name;
        EXPECT_EQ(c->GetProcessor()->GetOutletCount(), t.outlets) << t.name;
        delete c;
    }
    // After the loop, last is OGain's index. Finding the same maker by index and by name ties the
    // two lookups together.
    EXPECT_EQ(f.GetMaker(last), f.FindMaker("OGain"));
    EXPECT_EQ(last, f.GetMakerCount() - 1) << "the gains are the last makers";
}

}  // namespace
