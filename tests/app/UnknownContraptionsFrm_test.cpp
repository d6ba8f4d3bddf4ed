// The dialogs of unavailable types and About.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/AboutFrm.h"
#include "app/SableDocDialogs.h"
#include "app/UnknownContraptionsFrm.h"
#include "core/document/SWDocument.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ListView.h"
#include "platform/forms/Memo.h"
#include "tests/app/EditorFixture.h"
#include "tests/core/patch/PatchTestKit.h"

using edtest::ClickOn;

// The unavailable types reach the user during the read itself: ReadFromString opens the form and
// does not return until a button closes it. So everything the test wants to know about the dialog
// is gathered in a callback queued beforehand.
TEST(UnknownContraptions, ADocumentWithTwoUnavailableTypesListsThemWithTheirCounts) {
    patchtest::MemorySeams seams;
    patchtest::TestMakers makers;
    SableDocDialogs dialogs;
    SWDocument* doc = SWDocument::CreateInstance(dialogs, nullptr);
    makers.RegisterAll();
    auto* form = new TUnknownContraptionsForm(nullptr);
    EXPECT_EQ(form->Caption(), "Document Contains Unavailable Contraptions");
    EXPECT_EQ(form->ListView1->ColumnCaption(0), "Contraption ");
    EXPECT_EQ(form->ListView1->ColumnWidth(1), 100);

    // Twenty empty presets in all, the one here and nineteen from the loop, because the first
    // carries no leading comma.
    std::string presets = "{ {  }";
    for (int i = 1; i < 20; ++i) presets += ", {  }";
    presets += " }";
    std::string text = ".swh 0.6\ntempo:\n\t120\ncontraptions:\n";
    auto add = [&](const char* type, const char* name) {
        text += std::string("\t") + type + "\t" + name + "\t{  }\t" + presets + "{ }{ 0 0 F Z Z 0 0 Z Z Z Z  }\t\n";
    };
    add("zPlug", "zPlug_1");
    add("Sink", "Sink_1");
    add("Alpha", "Alpha_1");
    add("zPlug", "zPlug_2");
    add("zPlug", "zPlug_3");
    text += "connections:\ncontrollers:\nend\n";

    std::vector<std::string> shown;
    // Starts at -1 so that a dialog that never opened is told apart from one that opened with an
    // empty list.
    int rows = -1;
    // A zero timer fires only once an event loop runs, which here is the one of the open dialog.
    // It has to be queued before the read, and without the click at its end the read would wait
    // for ever.
    QTimer::singleShot(0, [&] {
        rows = form->ListView1->ItemCount();
        for (int i = 0; i < rows; ++i)
            shown.push_back(form->ListView1->Caption(i) + "=" + form->ListView1->SubItem(i, 0));
        ClickOn(form->Button1);
    });
    bool changed = false;
    // The read reports false although it went on to the end: of the five contraptions only Sink_1
    // has a known type, so one is left in the document.
    EXPECT_FALSE(doc->ReadFromString(text, changed));
    EXPECT_EQ(rows, 2);
    EXPECT_EQ(doc->GetContraptionCount(), 1) << "the rest of the document is read";
    EXPECT_EQ(shown, (std::vector<std::string>{"Alpha=1", "zPlug=3"}));

    // The next document's list starts empty.
    form->Fill({"Beta"});
    EXPECT_EQ(form->ListView1->ItemCount(), 1);
    EXPECT_EQ(form->ListView1->SubItem(0, 0), "1");
    // Names that differ only in case are two rows in a fixed order.
    form->Fill({"b", "B", "a"});
    // Letter case decides only between equal names: a comes before B, which plain byte order would
    // reverse, and then B comes before b although it was passed after it.
    ASSERT_EQ(form->ListView1->ItemCount(), 3);
    EXPECT_EQ(form->ListView1->Caption(0), "a");
    EXPECT_EQ(form->ListView1->Caption(1), "B");
    EXPECT_EQ(form->ListView1->Caption(2), "b");
    delete form;
    delete doc;
}

TEST(About, ShowsTheVersionOnItsSecondLine) {
    TAboutForm about(nullptr);
    EXPECT_EQ(about.Caption(), "About Sablewire");
    ASSERT_GE(about.Memo1->Lines().size(), 2u);
    EXPECT_EQ(about.Memo1->Lines()[0], "Sablewire");
    EXPECT_EQ(about.Memo1->Lines()[1], "Version 0.8b2 ") << "a line of its own, not run on after the description";
    QTimer::singleShot(0, [&] { ClickOn(about.Button1); });
    EXPECT_EQ(about.ShowModal(), mrOk);
}
