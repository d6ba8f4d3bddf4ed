// The makers of the filter and shaping types: their names, menus, help and order.
#include <gtest/gtest.h>

#include <typeinfo>

#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "modules/ModuleMakers.h"
#include "modules/combs/SW5Combs.h"
#include "modules/paraeq/SWMonoParametric.h"
#include "modules/paraeq/SWStereoParametric.h"
#include "modules/shaper/SWShaper.h"
#include "modules/spatialiser/SWSSpat.h"

// Each row is checked twice over: the maker's own data first, then a contraption built by it,
// which shows that the type name leads to the right processor class.
TEST(FilterMakers, RegisteredInTheMenusOrderWithTheirMenusAndHelp) {
    RegisterModuleMakers();
    SWContraptionFactory& f = SWContraptionFactory::Instance();
    struct Row {
        const char* type;
        const char* category;
        int help;
        // A reference is enough here, because type_info objects live until the program ends.
        const std::type_info& processor;
    };
    const Row rows[] = {
        {"MParaEQ", "Filters", 1013, typeid(SWMonoParametric)},
        {"SParaEQ", "Filters", 1013, typeid(SWStereoParametric)},
        {"5Combs", "Filters", 1012, typeid(SW5Combs)},
        {"SSpat", "Effects", 1020, typeid(SWSSpat)},
        {"Shaper", "Beta", 1027, typeid(SWShaper)},
    };
    // Starting from TestGen's index makes the first row prove its place too. Only a rising order
    // is required, so other makers may stand between two rows.
    int previous = f.FindMaker("TestGen")->GetIndex();
    for (const Row& r : rows) {
        SWContraptionMaker* m = f.FindMaker(r.type);
        ASSERT_NE(m, nullptr) << r.type;
        EXPECT_GT(m->GetIndex(), previous) << r.type << " comes after the one before";
        previous = m->GetIndex();
        EXPECT_EQ(m->GetCategory(), r.category);
        EXPECT_EQ(m->GetHelpContext(), r.help);
        EXPECT_FALSE(m->IsOneInstance());
        EXPECT_TRUE(m->HasForm());
        SWContraption* c = m->CreateContraption("");
        ASSERT_NE(c, nullptr);
        // typeid gives the dynamic class only for a polymorphic object, not for a pointer to it,
        // hence the reference.
        const MGSignalProcessor& processor = *c->GetProcessor();
        EXPECT_EQ(typeid(processor), r.processor);
        // An empty name was passed in, so the contraption names itself from its type and a number,
        // as in "MParaEQ_1".
        EXPECT_EQ(c->GetName(), std::string(r.type) + "_1");
        delete c;
    }
    // The shaper opens the "Beta" submenu: no maker before it has that category.
    for (int i = 0; i < f.FindMaker("Shaper")->GetIndex(); ++i) EXPECT_NE(f.GetMaker(i)->GetCategory(), "Beta");
}
