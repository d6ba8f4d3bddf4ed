// Every contraption type's help: its context is in the help's table, and the
// "?" of its editor (or, without an editor, the patcher's Help) shows that
// page in the help window.
#include <gtest/gtest.h>

#include <QApplication>

#include "app/ContraptionForm.h"
#include "controls/KWFlatButton.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/TContraptionFormState.h"
#include "modules/ModuleMakers.h"
#include "modules/vst/VSTContraptionMaker.h"
#include "tests/app/EditorFixture.h"
#include "tests/app/HelpKit.h"

using namespace edtest;

namespace {
class MakerHelpTest : public EditorFixture {};
}  // namespace

TEST_F(MakerHelpTest, EveryTypeShowsItsPageFromItsEditorsQuestionMark) {
    RegisterModuleMakers();
    helpkit::ProgramHelp h;
    const auto& pages = sw::HelpContextPages();
    const VSTContraptionMaker plugin("Hosted", "/nowhere/hosted.so");  // opens no library
    const auto pluginPage = pages.find(plugin.GetHelpContext());
    ASSERT_NE(pluginPage, pages.end()) << "the hosted plug-ins";
    EXPECT_EQ(pluginPage->second, "plugins.html");

    SWContraptionFactory& f = SWContraptionFactory::Instance();
    int withEditor = 0;
    for (int i = 0; i < f.GetMakerCount(); ++i) {
        SWContraptionMaker* m = f.GetMaker(i);
        const auto page = pages.find(m->GetHelpContext());
        ASSERT_NE(page, pages.end()) << m->GetTypeName() << " asks for help " << m->GetHelpContext();
        SWContraption* c = doc->CreateContraption(i);
        ASSERT_NE(c, nullptr) << m->GetTypeName();
        if (m->HasForm()) {
            c->ShowForm();
            auto* editor = dynamic_cast<TContraptionForm*>(c->GetFormState().GetForm());
            ASSERT_NE(editor, nullptr) << m->GetTypeName();
            ClickOn(editor->HelpButton);
            ++withEditor;
        } else {
            c->ShowHelp();
        }
        EXPECT_EQ(h.Shown(), page->second) << m->GetTypeName();
        doc->DeleteContraption(c);
        QApplication::processEvents();
    }
    EXPECT_GT(withEditor, 40);
    EXPECT_TRUE(messages.shown().empty()) << messages.shown().front().text;
}
