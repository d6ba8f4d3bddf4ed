// The program's help: every help context opens a page with text, the pages
// installed beside the executable are the ones in the sources, every link
// and anchor of the pages resolves, and every Help of the dialogs asks for a
// context the help has.
#include <gtest/gtest.h>

#include <QApplication>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>

#include "app/ConfigAutomationFrm.h"
#include "app/ExportAsWaveFrm.h"
#include "app/InitialHelpFrm.h"
#include "app/SettingsFrm2.h"
#include "platform/forms/Buttons.h"
#include "tests/app/HelpKit.h"
#include "tests/app/MainWindowKit.h"

namespace fs = std::filesystem;

namespace {

std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::vector<fs::path> Pages(const fs::path& folder) {
    std::vector<fs::path> pages;
    for (const auto& e : fs::directory_iterator(folder))
        if (e.path().extension() == ".html") pages.push_back(e.path());
    std::sort(pages.begin(), pages.end());
    return pages;
}

// Every value of the attribute in the page.
std::vector<std::string> Attributes(const std::string& html, const char* name) {
    std::vector<std::string> out;
    const std::regex re(std::string("\\b") + name + "=\"([^\"]*)\"");
    for (auto it = std::sregex_iterator(html.begin(), html.end(), re); it != std::sregex_iterator(); ++it)
        out.push_back((*it)[1]);
    return out;
}

bool HasAnchor(const std::string& html, const std::string& anchor) {
    for (const char* attr : {"name", "id"})
        for (const std::string& a : Attributes(html, attr))
            if (a == anchor) return true;
    return false;
}

using HelpOfTheWindowsTest = mainkit::MainWindowTest;

void Press(TControl* c) {
    c->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 3, 3);
    c->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 3, 3);
}

}  // namespace

TEST(HelpPages, EveryContextOpensItsPageWithText) {
    plat::ScriptedMessages boxes;
    plat::ScopedMessages scoped(boxes);
    helpkit::ProgramHelp h;
    h.help.ShowContents();
    EXPECT_EQ(h.Shown(), sw::kHelpContentsPage);
    EXPECT_EQ(h.help.Window()->Caption(), "Sablewire Help - Contents");
    for (const auto& [context, page] : sw::HelpContextPages()) {
        h.help.ShowContext(context);
        EXPECT_EQ(h.Shown(), page) << context;
        EXPECT_FALSE(h.help.Window()->CurrentTitle().empty()) << page;
        EXPECT_GT(h.Text().size(), 400u) << page << " holds little text";
    }
    EXPECT_TRUE(boxes.shown().empty()) << boxes.shown().front().text;
    EXPECT_GT(h.help.Window()->Index().size(), 100u) << "the index offers the pages' keywords";
}

TEST(HelpPages, TheInstalledPagesAreTheSources) {
    std::size_t files = 0;
    for (const auto& e : fs::directory_iterator(SW_HELP_SOURCE_DIR)) {
        const fs::path installed = fs::path(SW_HELP_DIR) / e.path().filename();
        ASSERT_TRUE(fs::is_regular_file(installed)) << installed;
        EXPECT_EQ(Read(installed), Read(e.path())) << installed << " is stale";
        ++files;
    }
    EXPECT_GT(files, 30u);
}

// Links to other pages, their anchors and the style sheet all resolve; every
// page has a title and keywords for the index, and is reached from the
// contents.
TEST(HelpPages, EveryLinkResolvesAndEveryPageIsReached) {
    const fs::path folder = SW_HELP_SOURCE_DIR;
    std::map<std::string, std::string> html;
    for (const fs::path& p : Pages(folder)) html[p.filename().string()] = Read(p);
    ASSERT_TRUE(html.count(sw::kHelpContentsPage));

    std::map<std::string, std::set<std::string>> linksFrom;
    for (const auto& [name, text] : html) {
        EXPECT_TRUE(std::regex_search(text, std::regex("<title>[^<]+</title>"))) << name << " has no title";
        EXPECT_NE(text.find("<meta name=\"keywords\" content=\""), std::string::npos) << name << " has no keywords";
        std::vector<std::string> targets = Attributes(text, "href");
        for (const std::string& s : Attributes(text, "src")) targets.push_back(s);
        for (const std::string& t : targets) {
            const std::string file = t.substr(0, t.find('#'));
            const std::string anchor = t.find('#') == std::string::npos ? "" : t.substr(t.find('#') + 1);
            const std::string target = file.empty() ? name : file;
            EXPECT_TRUE(fs::is_regular_file(folder / target)) << name << " links to " << t;
            if (!anchor.empty() && html.count(target)) {
                EXPECT_TRUE(HasAnchor(html[target], anchor)) << name << " links to " << t;
            }
            if (html.count(target)) linksFrom[name].insert(target);
        }
    }
    for (const auto& [context, page] : sw::HelpContextPages()) {
        const std::string file = page.substr(0, page.find('#'));
        ASSERT_TRUE(html.count(file)) << context << ": " << page;
        if (file != page) {
            EXPECT_TRUE(HasAnchor(html[file], page.substr(page.find('#') + 1))) << page;
        }
    }

    std::set<std::string> reached{sw::kHelpContentsPage};
    std::vector<std::string> todo{sw::kHelpContentsPage};
    while (!todo.empty()) {
        const std::string p = todo.back();
        todo.pop_back();
        for (const std::string& t : linksFrom[p])
            if (reached.insert(t).second) todo.push_back(t);
    }
    for (const auto& [name, text] : html) EXPECT_TRUE(reached.count(name)) << name << " is not reached from the contents";
}

// Help Topics, F1, the welcome window's Yes and the Help buttons of the
// dialogs, pressed as the user presses them: each asks for the contents or a
// context that the help has.
// The README tells a newcomer what the help tells: every command the help's
// tables call not available (or that does nothing) is named under "What it
// does not do", and a new TestGen is heard only once its Volume knob is up.
TEST(HelpPages, TheReadmeNamesWhatTheHelpCallsNotAvailable) {
    const std::string readme = Read(fs::path(SW_HELP_SOURCE_DIR).parent_path().parent_path() / "README.md");
    const std::size_t section = readme.find("## What it does not do");
    ASSERT_NE(section, std::string::npos);
    const std::string notDone = readme.substr(section);
    const std::regex row("<tr><td>([^<]+)</td>(?:<td>[^<]*</td>)?<td>(not available|accepted, and does nothing)");
    std::set<std::string> named;
    for (const char* page : {"mainwindow.html", "editors.html"}) {
        const std::string html = Read(fs::path(SW_HELP_SOURCE_DIR) / page);
        for (auto it = std::sregex_iterator(html.begin(), html.end(), row); it != std::sregex_iterator(); ++it) {
            std::istringstream names((*it)[1]);
            for (std::string name; std::getline(names >> std::ws, name, ',');) named.insert(name);
        }
    }
    EXPECT_GE(named.size(), 8u) << "Redo, Loop, Generate Sync, Record, Go to End, Delete, Quick-map Automation, "
                                   "/STARTADCS";
    for (const std::string& name : named) EXPECT_NE(notDone.find(name), std::string::npos) << name;

    const std::string howTo = readme.substr(0, section);
    EXPECT_NE(howTo.find("TestGen's Volume knob"), std::string::npos);
    EXPECT_EQ(howTo.find("play as soon as audio is on"), std::string::npos);
}

TEST_F(HelpOfTheWindowsTest, EveryHelpAsksForWhatTheHelpHas) {
    TMainForm* main = Open();
    auto* welcome = new TInitialHelpForm(nullptr);
    auto* exporter = new TExportAsWaveForm(nullptr);
    auto* settings = new TSettingsForm(nullptr);
    auto* modulation = new TConfigAutomationForm(nullptr);
    main->HelpTopicsItem->Click();
    TMessage f1{TMainForm::kHelpMessage, 0, 0, 0};
    main->Dispatch(f1);
    Press(welcome->Button1);
    Press(exporter->HelpButton);
    Press(settings->HelpButton);
    Press(modulation->HelpButton);
    EXPECT_EQ(help_.requests(), (std::vector<int>{plat::RecordingHelp::kContents, plat::RecordingHelp::kContents,
                                                  2000, 2002, 2003, 2001}));
    for (int context : help_.requests()) {
        if (context != plat::RecordingHelp::kContents) {
            EXPECT_TRUE(sw::HelpContextPages().count(context)) << context;
        }
    }
    delete modulation;
    delete settings;
    delete exporter;
    delete welcome;
}
