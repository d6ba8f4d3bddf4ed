// The help window on a small help of its own: pages shown, links followed and
// retraced, the keyword index, missing pages, and the help service that opens
// the window by context.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTimer>

#include <fstream>

#include "platform/forms/Buttons.h"
#include "platform/forms/HelpForm.h"
#include "platform/forms/HtmlView.h"
#include "platform/forms/Labels.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/QtServices.h"
#include "platform/forms/StdCtrls.h"
#include "platform/seams/messages.h"
#include "tests/TempDir.h"
#include "tests/platform/forms/TestWindows.h"

namespace {

// Builds a whole page from its parts. Title and keywords go in as they are, so a caller writes
// markup characters escaped, as in "Beta &amp; Co".
std::string Page(const std::string& title, const std::string& keywords, const std::string& body) {
    return "<html><head><title>" + title + "</title><meta name=\"keywords\" content=\"" + keywords +
           "\"></head><body>" + body + "</body></html>";
}

// Sets up three pages in a temporary folder and a help form that has shown nothing yet. contents_
// is the full path given to ShowPage as the help file, and the page names are relative to its
// folder. Between them the pages cover a link, an anchor, an escaped title, a keyword on two pages
// that differs in case, and a keyword with a leading mark.
class HelpFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        Write("contents.html", Page("Contents", "contents", "<p>Start with <a href=\"a.html\">Alpha</a>.</p>"));
        Write("a.html", Page("Alpha", "zeta; Common", "<p>Alpha text.</p><p><a name=\"part\"></a>A part.</p>"));
        Write("b.html", Page("Beta &amp; Co", "common; beta thing; /Switch", "<p>Beta text.</p>"));
        contents_ = dir_.Path("contents.html");
        form_ = new THelpForm(nullptr);
    }
    // Runs before the members are destroyed, so the form goes while the temporary folder is still
    // there.
    void TearDown() override { delete form_; }

    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before a page is opened.
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir_.Path(name)) << text; }
    // Compares by file name alone, since the folder differs from run to run.
    std::string Shown() const { return std::filesystem::path(form_->CurrentFile()).filename().string(); }
    std::string Base() const { return Application->Title() + " Help - "; }

    // A left click on the words of a link, where a user clicks it.
    void ClickLink(const QString& words) {
        QTextBrowser* b = form_->View->Browser();
        // find leaves the cursor at the end of the words it selects, so its rect lies just after
        // the last letter. Going 2 pixels left puts the click back on the link.
        QTextCursor c = b->document()->find(words);
        ASSERT_FALSE(c.isNull());
        testwin::ClickWidget(b->viewport(), b->cursorRect(c).center() - QPoint(2, 0));
        QApplication::processEvents();
    }

    // Sends a whole click, as a button needs the release as well as the press. The point 3,3 is
    // relative to the control.
    static void Press(TControl* c) {
        c->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 3, 3);
        c->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 3, 3);
    }

    testkit::TempDir dir_;
    std::string contents_;
    THelpForm* form_ = nullptr;
};

}  // namespace

TEST_F(HelpFormTest, ShowsPagesFollowsLinksAndRetracesThem) {
    // The first page has nothing before it, so Back stays off until a link is followed.
    ASSERT_TRUE(form_->ShowPage(contents_, "contents.html"));
    EXPECT_TRUE(form_->Visible());
    EXPECT_EQ(Shown(), "contents.html");
    EXPECT_EQ(form_->Caption(), Base() + "Contents");
    EXPECT_FALSE(form_->BackButton->Enabled());

    ClickLink("Alpha");
    EXPECT_EQ(Shown(), "a.html");
    EXPECT_EQ(form_->Caption(), Base() + "Alpha");
    EXPECT_NE(form_->View->Text().find("Alpha text."), std::string::npos);
    ASSERT_TRUE(form_->BackButton->Enabled());
    EXPECT_FALSE(form_->ForwardButton->Enabled());

    // Back and Forward walk between the two pages seen so far. Going back is what makes Forward
    // available.
    Press(form_->BackButton);
    EXPECT_EQ(Shown(), "contents.html");
    ASSERT_TRUE(form_->ForwardButton->Enabled());
    Press(form_->ForwardButton);
    EXPECT_EQ(Shown(), "a.html");

    Press(form_->ContentsButton);
    EXPECT_EQ(Shown(), "contents.html");
    EXPECT_TRUE(form_->BackButton->Enabled()) << "Contents is a step that Back retraces";
}

// A minimised help comes back as it was, maximised or not (the window
// manager's part is tested on the real program).
TEST_F(HelpFormTest, AMinimisedHelpComesBackAsItWas) {
    ASSERT_TRUE(form_->ShowPage(contents_, "contents.html"));
    for (Qt::WindowStates before : {Qt::WindowStates(Qt::WindowNoState), Qt::WindowStates(Qt::WindowMaximized)}) {
        // Window states are flags, so minimizing is added to the state before it. ShowPage has to
        // clear that one flag and keep the other: maximized and minimized comes back as maximized.
        form_->setWindowState(before | Qt::WindowMinimized);
        ASSERT_TRUE(form_->ShowPage(contents_, "a.html"));
        EXPECT_EQ(form_->windowState(), before);
        EXPECT_TRUE(form_->isVisible());
    }
}

TEST_F(HelpFormTest, AnAnchorIsShownAndAMissingPageChangesNothing) {
    // The part after # is split off: the file is a.html and the anchor is kept by the view.
    ASSERT_TRUE(form_->ShowPage(contents_, "a.html#part"));
    EXPECT_EQ(Shown(), "a.html");
    EXPECT_EQ(form_->View->Anchor(), "part");

    EXPECT_FALSE(form_->ShowPage(contents_, "gone.html"));
    // An anchor with no page name in front is refused too, even though the page now shown has that
    // anchor. Neither failure touches the page or the caption.
    EXPECT_FALSE(form_->ShowPage(contents_, "#part"));
    EXPECT_EQ(Shown(), "a.html");
    EXPECT_EQ(form_->Caption(), Base() + "Alpha");
}

TEST_F(HelpFormTest, TheIndexListsEveryKeywordAndOpensItsPage) {
    // Only the contents page is opened, and it links to a.html alone. The keywords of b.html are
    // still expected, so the index does not depend on pages visited or linked.
    ASSERT_TRUE(form_->ShowPage(contents_, "contents.html"));
    std::vector<std::string> texts;
    for (const auto& e : form_->Index()) texts.push_back(e.text);
    // Sorted without regard to case or a leading mark; a keyword of two pages
    // names each page.
    EXPECT_EQ(texts, (std::vector<std::string>{"beta thing", "Common - Alpha", "common - Beta & Co", "contents",
                                               "/Switch", "zeta"}));
    EXPECT_EQ(form_->IndexList->Items(), texts);
    EXPECT_LT(form_->IndexLabel->Top(), form_->IndexEdit->Top()) << "the label stands above its field";
    EXPECT_LT(form_->IndexEdit->Top(), form_->IndexList->Top());

    // Typing picks the first keyword that starts with the text; Enter opens it.
    testwin::TypeText(form_->IndexEdit->LineEdit(), "co");
    // "co" fits entries 1, 2 and 3, and the first is picked. Adding "n" makes it "con", which only
    // "contents" at 3 fits.
    EXPECT_EQ(form_->IndexList->ItemIndex(), 1);
    testwin::TypeText(form_->IndexEdit->LineEdit(), "n");
    EXPECT_EQ(form_->IndexList->ItemIndex(), 3);
    // The arrow is typed in the field but moves the choice in the list, from 3 to 2. Entry 2 is
    // the "common" of Beta, so Return opens b.html and not the page of the entry above it.
    testwin::SendKey(form_->IndexEdit->LineEdit(), Qt::Key_Up);
    EXPECT_EQ(form_->IndexList->ItemIndex(), 2);
    testwin::SendKey(form_->IndexEdit->LineEdit(), Qt::Key_Return);
    EXPECT_EQ(Shown(), "b.html");
    // Setting the text from code searches just as typing does.
    form_->IndexEdit->SetText("sw");
    EXPECT_EQ(form_->IndexList->ItemIndex(), 4) << "found without its mark";

    // A click on a keyword opens its page.
    QListWidget* list = form_->IndexList->List();
    testwin::ClickWidget(list->viewport(), list->visualItemRect(list->item(5)).center());
    EXPECT_EQ(Shown(), "a.html");
}

TEST_F(HelpFormTest, ItCanBeUsedWhileAModalDialogThatOpenedItShows) {
    auto* dialog = new TForm(nullptr);
    dialog->SetBounds(10, 10, 200, 100);
    std::string shownOverTheDialog;
    // ShowModal does not return until the dialog closes, so the steps are queued first and run
    // inside its event loop. SetModalResult at the end is what lets ShowModal return.
    QTimer::singleShot(0, [&] {
        // The dialog's Help button, then a click into the help window.
        ASSERT_TRUE(form_->ShowPage(contents_, "a.html"));
        QApplication::processEvents();
        QWindow* w = form_->windowHandle();
        // The click is sent to the window, not straight to the button, so that it meets Qt's
        // blocking of windows behind a modal dialog. It therefore needs the button's centre in the
        // form's coordinates. As a.html is showing, contents.html can only come from this click.
        const QPoint at = form_->ContentsButton->mapTo(form_, form_->ContentsButton->rect().center());
        QTest::mouseClick(w, Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
        shownOverTheDialog = Shown();
        dialog->SetModalResult(mrOk);
    });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(shownOverTheDialog, "contents.html") << "the help window took the click";
    delete dialog;
}

TEST_F(HelpFormTest, TheHelpServiceOpensTheContentsAndContextPagesAndNamesWhatIsMissing) {
    // The help file and its contexts belong to the global Application, so they are kept here and
    // put back at the end for the tests that follow.
    const std::string oldFile = Application->HelpFile();
    const auto oldContexts = Application->HelpContexts();
    Application->SetHelpFile(contents_);
    // 12 names a page that is not on disk, while 99 is left out of the map; the two get different
    // messages.
    Application->SetHelpContexts({{10, "a.html"}, {11, "b.html"}, {12, "gone.html#x"}});
    // Collects the message boxes as a list, so their texts can be read without a box waiting for
    // the user.
    plat::ScriptedMessages boxes;
    plat::ScopedMessages scoped(boxes);
    {
        // One service object is used throughout, and the inner block ends it before the global
        // settings are put back.
        plat::QtHelp help;
        help.ShowContents();
        ASSERT_NE(help.Window(), nullptr);
        EXPECT_EQ(std::filesystem::path(help.Window()->CurrentFile()).filename(), "contents.html");
        help.ShowContext(11);
        EXPECT_EQ(std::filesystem::path(help.Window()->CurrentFile()).filename(), "b.html");
        EXPECT_TRUE(boxes.shown().empty());

        help.ShowContext(12);
        help.ShowContext(99);
        ASSERT_EQ(boxes.shown().size(), 2u);
        // The message gives the full path without the "#x" of the context's page.
        EXPECT_EQ(boxes.shown()[0].text, "Cannot find the help file \"" + dir_.Path("gone.html") + "\".");
        EXPECT_EQ(boxes.shown()[1].text, "The help has no page for help context 99.");
        // Two failed requests leave the window on the last page that could be shown.
        EXPECT_EQ(std::filesystem::path(help.Window()->CurrentFile()).filename(), "b.html");

        // Here the help file itself is missing, and ShowContents reports it although a help window
        // is already open.
        Application->SetHelpFile(dir_.Path("nothere/contents.html"));
        help.ShowContents();
        ASSERT_EQ(boxes.shown().size(), 3u);
        EXPECT_EQ(boxes.shown()[2].text, "Cannot find the help file \"" + dir_.Path("nothere/contents.html") + "\".");
    }
    Application->SetHelpFile(oldFile);
    Application->SetHelpContexts(oldContexts);
}
