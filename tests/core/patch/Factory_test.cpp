#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <vector>

#include "core/patch/SWUnknownContraptionTypeError.h"
#include "tests/core/patch/PatchTestKit.h"

using namespace patchtest;

namespace {

class Factory : public PatchFixture {
protected:
    SWContraptionFactory& factory() { return SWContraptionFactory::Instance(); }
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (int i = 0; i < factory().GetContraptionCount(); ++i) names.push_back(factory().GetContraption(i)->GetName());
        return names;
    }
};

}  // namespace

TEST_F(Factory, MakersKeepTheOrderTheyAreRegisteredIn) {
    ASSERT_EQ(factory().GetMakerCount(), 4);
    EXPECT_EQ(factory().GetMaker(0), &makers.gen);
    EXPECT_EQ(makers.editor.GetIndex(), 2);
    EXPECT_EQ(factory().GetMaker(4), nullptr);
    EXPECT_EQ(factory().GetMaker(-1), nullptr);
    EXPECT_EQ(factory().RegisterMaker(makers.sink), 1) << "a second registration keeps the first index";

    // A second maker of a known type name is listed but never found by name.
    GenMaker twin("TestGen", "Beta", 0, false);
    EXPECT_EQ(factory().RegisterMaker(twin), 4);
    EXPECT_EQ(factory().FindMaker("TestGen"), &makers.gen);
    std::string type, category;
    ASSERT_TRUE(doc->GetMakerInfo(4, type, category));
    EXPECT_EQ(category, "Beta");
    EXPECT_EQ(doc->CreateContraption(99), nullptr);
    EXPECT_EQ(doc->CreateContraption(-1), nullptr);
}

TEST_F(Factory, AMakerThatGoesLeavesTheFactory) {
    {
        GenMaker temp("Temp", "Beta", 0, false);
        factory().RegisterMaker(temp);
        EXPECT_EQ(factory().FindMaker("Temp"), &temp);
    }
    EXPECT_EQ(factory().FindMaker("Temp"), nullptr);
    EXPECT_EQ(factory().GetMakerCount(), 4);
    // Removing one from the middle renumbers those after it.
    factory().UnregisterMaker(makers.sink);
    EXPECT_EQ(makers.editor.GetIndex(), 1);
    EXPECT_EQ(makers.sink.GetIndex(), -1);
}

TEST_F(Factory, NewInstancesTakeTheLowestFreeNumber) {
    SWContraption* a = Make("TestGen");
    SWContraption* b = Make("TestGen");
    SWContraption* c = Make("TestGen");
    EXPECT_EQ(Names(), (std::vector<std::string>{"TestGen_1", "TestGen_2", "TestGen_3"}));
    doc->DeleteContraption(b);
    EXPECT_EQ(Make("TestGen")->GetName(), "TestGen_2");
    doc->DeleteContraption(a);
    EXPECT_EQ(doc->CreateContraption(makers.gen.GetIndex())->GetName(), "TestGen_1");
    EXPECT_EQ(c->GetTypeName(), "TestGen");
}

// The live contraptions stay in creation order, whatever order they go in and whether or not
// the list is read between the deletions; a name that went is free, and one made later is last.
TEST_F(Factory, TheLiveContraptionsKeepTheirOrderWhateverOrderTheyGoIn) {
    const std::vector<std::vector<int>> orders = {
        {0, 1, 2, 3, 4, 5}, {5, 4, 3, 2, 1, 0}, {2, 5, 0, 4}, {1, 3, 5}, {4, 5}, {3}};
    for (bool readBetween : {false, true}) {
        for (const std::vector<int>& order : orders) {
            SCOPED_TRACE(::testing::PrintToString(order) + (readBetween ? " read between" : ""));
            std::vector<SWContraption*> made;
            for (int k = 0; k < 6; ++k) made.push_back(Make("TestGen"));
            std::vector<std::string> left = Names();
            for (int k : order) {
                doc->DeleteContraption(made[size_t(k)]);
                std::erase(left, "TestGen_" + std::to_string(k + 1));
                if (readBetween) {
                    EXPECT_EQ(Names(), left);
                }
            }
            EXPECT_EQ(Names(), left);
            for (const std::string& name : left) EXPECT_EQ(factory().FindContraption(name)->GetName(), name);
            SWContraption* later = Make("TestGen");
            EXPECT_EQ(later->GetName(), "TestGen_" + std::to_string(*std::min_element(order.begin(), order.end()) + 1));
            EXPECT_EQ(factory().GetContraption(factory().GetContraptionCount() - 1), later);
            EXPECT_EQ(factory().GetContraption(factory().GetContraptionCount()), nullptr);
            doc->New();
            EXPECT_EQ(factory().GetContraptionCount(), 0);
        }
    }
}

TEST_F(Factory, RequestedNamesAreKeptOnlyWhenFree) {
    struct Case {
        const char* type;
        const char* requested;
        const char* expected;
    };
    // Applied in order, each on the patch the cases before it made.
    const Case cases[] = {
        {"TestGen", "TestGen_7", "TestGen_7"},
        {"TestGen", "TestGen_7", "TestGen_1"},      // number taken: the lowest free
        {"TestGen", "TestGen_x", "TestGen_2"},      // no number
        {"TestGen", "TestGen_", "TestGen_3"},       // no digits
        {"TestGen", "Lead_5", "Lead_5"},            // another prefix keeps its number
        {"TestGen", "TestGen_0", "TestGen_4"},      // 0 is never a number
        {"TestGen", "TestGen_1234567890", "TestGen_6"},  // ten digits: too long (5 is taken by Lead_5)
        {"Sink", "TestGen_8", "TestGen_8"},         // the sink's 8 is free and the name too
        {"TestGen", "TestGen_8", "TestGen_9"},      // 8 free in its own set, but the name is in use
        {"Sink", "Lead_5", "Sink_1"},               // unique across types
        {"Solo", "", "Solo"},
        {"Sink", "Sink 3_4", "Sink_2"},  // a document could not carry it as one token
        {"Sink", "\"Q_5", "Sink_3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.type) + " " + c.requested);
        SWContraption* made = Make(c.type, c.requested);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(made->GetName(), c.expected);
    }
    EXPECT_TRUE(makers.gen.IsNumberInUse(7));
    EXPECT_FALSE(makers.gen.IsNumberInUse(8));
    // A one-instance type keeps any free requested name.
    doc->DeleteContraption(factory().FindContraption("Solo"));
    EXPECT_EQ(Make("Solo", "MainOut")->GetName(), "MainOut");
    EXPECT_EQ(factory().FindContraption("MainOut")->GetTypeName(), "Solo");
    // Deleting gives the numbers back to the type that took them.
    doc->DeleteContraption(factory().FindContraption("TestGen_7"));
    EXPECT_FALSE(makers.gen.IsNumberInUse(7));
    doc->DeleteContraption(factory().FindContraption("TestGen_8"));
    EXPECT_TRUE(makers.gen.IsNumberInUse(9));
    EXPECT_EQ(Make("TestGen")->GetName(), "TestGen_7");
}

TEST_F(Factory, NamesStayUniquePast1024Instances) {
    std::set<std::string> names;
    for (int i = 0; i < 1030; ++i) names.insert(Make("TestGen")->GetName());
    EXPECT_EQ(names.size(), 1030u);
    EXPECT_EQ(factory().GetContraption(1029)->GetName(), "TestGen_1030");
    EXPECT_EQ(factory().FindContraption("TestGen_1025")->GetName(), "TestGen_1025");
    // A document keeps such names too.
    doc->DeleteContraption(factory().FindContraption("TestGen_1027"));
    EXPECT_EQ(Make("TestGen", "TestGen_1027")->GetName(), "TestGen_1027");
}

TEST_F(Factory, AnUnknownTypeRaisesItsNameAndChangesNothing) {
    Make("TestGen");
    const int before = factory().GetContraptionCount();
    try {
        doc->CreateContraptionByType("Reverb9", "Reverb9_1");
        FAIL() << "no exception";
    } catch (const SWUnknownContraptionTypeError& e) {
        SWUnknownContraptionTypeError copy = e;
        EXPECT_EQ(copy.GetTypeName(), "Reverb9");
        EXPECT_EQ(&copy.GetTypeName(), &e.GetTypeName()) << "copies share the name";
    }
    EXPECT_EQ(factory().GetContraptionCount(), before);
    EXPECT_EQ(factory().FindMaker("Reverb9"), nullptr);
    EXPECT_EQ(factory().FindContraption("Reverb9_1"), nullptr);
    // The graph locks were released on the way out.
    EXPECT_TRUE(doc->GetContext().TryLock());
    doc->GetContext().Unlock();
}

TEST_F(Factory, AMakerThatMakesNothingChangesNothing) {
    SWContraption* first = doc->CreateContraption(makers.solo.GetIndex());
    ASSERT_NE(first, nullptr);
    EXPECT_FALSE(doc->CanCreate(makers.solo.GetIndex()));
    EXPECT_EQ(doc->CreateContraption(makers.solo.GetIndex()), nullptr);
    EXPECT_EQ(factory().GetContraptionCount(), 1);
    doc->DeleteContraption(first);
    EXPECT_TRUE(doc->CanCreate(makers.solo.GetIndex()));
}
