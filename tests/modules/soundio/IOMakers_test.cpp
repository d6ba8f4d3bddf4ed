// The I/O types: registered after the test generator in the New menu's
// order, one at a time each, their ports claimed while they live and given
// back (with SoundIn's and SoundOut's settings reset) when they go.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/document/SWDocument.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundOut.h"
#include "modules/ModuleMakers.h"
#include "modules/soundio/AuxMakers.h"
#include "tests/core/patch/PatchTestKit.h"

namespace {
// Walks the sixteen sound input and output types through the maker factory, the document and the
// port pool. The factory and the pool are singletons that outlive a test, while each test makes
// its own document and deletes it at the end. Makers are found by type name, and their index is
// what the document takes to create a contraption, which claims a port until it is deleted.
class IOMakers : public ::testing::Test, protected patchtest::MemorySeams {
protected:
    void SetUp() override {
        doc = SWDocument::CreateInstance(dialogs, nullptr);
        RegisterModuleMakers();
    }
    void TearDown() override { delete doc; }

    patchtest::FakeDialogs dialogs;
    SWDocument* doc = nullptr;
};

// The order matters: the first test counts the maker indexes up along this list.
std::vector<std::string> IOTypes() {
    std::vector<std::string> t = {"SoundIn", "SoundOut"};
    for (int k = 1; k <= 7; ++k) t.push_back("AuxOut" + std::to_string(k));
    for (int k = 1; k <= 7; ++k) t.push_back("AuxIn" + std::to_string(k));
    return t;
}
}  // namespace

TEST_F(IOMakers, RegisteredRightAfterTheTestGeneratorInMenuOrder) {
    SWContraptionFactory& f = SWContraptionFactory::Instance();
    // The count starts at the test generator and is raised before each comparison, so SoundIn must
    // sit one after it and AuxIn7 sixteen after it.
    int index = f.FindMaker("TestGen")->GetIndex();
    for (const std::string& type : IOTypes()) {
        SWContraptionMaker* m = f.FindMaker(type);
        ASSERT_NE(m, nullptr) << type;
        EXPECT_EQ(m->GetIndex(), ++index) << type;
        EXPECT_EQ(m->GetCategory(), "Input / Output") << type;
        EXPECT_TRUE(m->IsOneInstance()) << type;
        const int help = type == "SoundIn" ? 1000 : type == "SoundOut" ? 1001 : 1024;
        EXPECT_EQ(m->GetHelpContext(), help) << type;
        EXPECT_EQ(m->HasForm(), type == "SoundIn" || type == "SoundOut") << type;
    }
    // Without a Drums maker the fallback compares index + 1 with itself and passes; with one, it
    // must follow AuxIn7 directly.
    EXPECT_EQ(f.FindMaker("Drums") ? f.FindMaker("Drums")->GetIndex() : index + 1, index + 1)
        << "nothing of another family in between";
}

TEST_F(IOMakers, EachTypeOnceClaimingItsPortUntilItGoes) {
    SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
    for (const std::string& type : IOTypes()) {
        SWContraptionMaker* m = SWContraptionFactory::Instance().FindMaker(type);
        // rfind with position 0 is a starts-with test.
        const bool input = type.rfind("SoundIn", 0) == 0 || type.rfind("AuxIn", 0) == 0;
        // The port is the final digit, so AuxOut3 gives 3, while SoundIn and SoundOut end in a
        // letter and give 0. Inputs and outputs are looked up separately, so AuxIn3 and AuxOut3
        // share a number.
        const int port = type.back() >= '1' && type.back() <= '7' ? type.back() - '0' : 0;
        ASSERT_TRUE(doc->CanCreate(m->GetIndex())) << type;
        SWContraption* c = doc->CreateContraption(m->GetIndex());
        ASSERT_NE(c, nullptr) << type;
        EXPECT_EQ(c->GetName(), type) << "one-instance types take the bare name";
        EXPECT_FALSE(c->OwnsProcessor()) << type;
        EXPECT_EQ(input ? pool.IsInputPortInUse(port) : pool.IsOutputPortInUse(port), true) << type;
        EXPECT_EQ(c->GetInletCount(), input ? 0 : 2) << type;
        EXPECT_EQ(c->GetOutletCount(), input ? 2 : 0) << type;
        EXPECT_FALSE(doc->CanCreate(m->GetIndex())) << type;
        EXPECT_EQ(doc->CreateContraption(m->GetIndex()), nullptr) << type << ": a second one is not made";
        doc->DeleteContraption(c);
        EXPECT_FALSE(input ? pool.IsInputPortInUse(port) : pool.IsOutputPortInUse(port)) << type;
        EXPECT_TRUE(doc->CanCreate(m->GetIndex())) << type;
    }
}

TEST_F(IOMakers, ADocumentWithASecondSoundOutKeepsOnlyOne) {
    SWContraption* out = doc->CreateContraptionByType("SoundOut");
    auto* so = static_cast<SWSoundOut*>(out->GetProcessor());
    // Both values differ from the 0 and 300.0 expected of a reset processor at the end, so a lost
    // or a leftover setting shows.
    so->fileMode.SetValue(1);
    so->recordDuration.SetValue(0.5);
    const std::string text = doc->WriteToString();
    EXPECT_NE(text.find("SoundOut\tSoundOut\t{ \"\", 0, 1, 0, 0.5 }"), std::string::npos) << text;

    // A document naming it twice: the second is not made.
    std::string twice = text;
    // The piece copied runs from the tab before the name through the newline, so inserting it
    // after that newline adds a whole second line.
    const auto start = twice.find("\tSoundOut\tSoundOut");
    const auto end = twice.find('\n', start);
    twice.insert(end + 1, twice.substr(start, end + 1 - start));
    bool changed = false;
    doc->ReadFromString(twice, changed);
    ASSERT_EQ(doc->GetContraptionCount(), 1);
    // Fetched again through the document, as the earlier pointer belongs to the contraption from
    // before the reading.
    so = static_cast<SWSoundOut*>(doc->GetContraption(0)->GetProcessor());
    EXPECT_EQ(so->recordDuration.GetValue(), 0.5);
    EXPECT_EQ(so->fileMode.GetValue(), 1);

    // Deleting it resets the pooled processor for the next claim.
    doc->DeleteContraption(doc->GetContraption(0));
    SWContraption* again = doc->CreateContraptionByType("SoundOut");
    so = static_cast<SWSoundOut*>(again->GetProcessor());
    EXPECT_EQ(so->fileMode.GetValue(), 0);
    EXPECT_EQ(so->recordDuration.GetValue(), 300.0);
}
