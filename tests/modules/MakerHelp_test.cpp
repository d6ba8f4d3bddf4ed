// Every contraption type's help: its context is in the help's table, and the
// "?" of its editor (or, without an editor, the patcher's Help) shows that
// page in the help window.
#include <gtest/gtest.h>

#include <QApplication>

#include <fstream>
#include <sstream>
#include <string>

#include "app/ContraptionForm.h"
#include "controls/KWFlatButton.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/TContraptionFormState.h"
#include "core/signal/MGDynSigContext.h"
#include "modules/common/SWPcmSample.h"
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

namespace {
std::string HelpPage(const std::string& name) {
    std::ifstream in(std::string(SW_HELP_SOURCE_DIR) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
}  // namespace

// What the pages say of a type's limits is what the type keeps: the players
// read a number of frames, which is 15 seconds only at 44.1 kHz, and the
// stereo delay's semiquaver lasts what the tempo makes it, its 200 ms being
// the milliseconds it starts with.
TEST(TypeHelpPages, LimitsAreThoseTheTypesKeep) {
    static_assert(SWPcmSample::kMaxFrames == 661500, "the pages give this figure");
    for (const char* page : {"loopplayer.html", "bubbleblower.html"}) {
        const std::string html = HelpPage(page);
        EXPECT_NE(html.find("first 661,500 frames"), std::string::npos) << page;
        EXPECT_NE(html.find("15 seconds of a file recorded at 44.1 kHz"), std::string::npos) << page;
        EXPECT_EQ(html.find("first 15 seconds"), std::string::npos) << page;
    }
    const std::string sdelay = HelpPage("sdelay.html");
    MGDynSigContext clock;  // 120 beats per minute
    const double semiquaver = clock.GetSamplesPerTick() * 6 / MGSampleRate * 1000;
    EXPECT_NE(sdelay.find("At 120 beats per minute a semiquaver lasts " + std::to_string(int(semiquaver)) + " ms"),
              std::string::npos);
    EXPECT_NE(sdelay.find("20 to 2000 ms (200 ms when added), or 1 to 32 semiquavers"), std::string::npos);
    EXPECT_EQ(sdelay.find("semiquavers (200 ms"), std::string::npos) << "not the length of a semiquaver";
}
