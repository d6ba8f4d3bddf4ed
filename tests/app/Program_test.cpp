#include <gtest/gtest.h>

#include <QApplication>
#include <QFileSystemModel>
#include <QTimer>
#include <QTreeView>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/InitialHelpFrm.h"
#include "app/Program.h"
#include "app/SelectDirectoryFrm.h"
#include "app/SplashFrm.h"
#include "tests/app/MainWindowKit.h"
#include "tests/platform/WaitUntil.h"
#include "tests/platform/forms/TestWindows.h"

using mainkit::MainWindowTest;
using testkit::ScopedEnv;

namespace {

void Press(TControl* c) {
    c->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 3, 3);
    c->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 3, 3);
}

// Answers the welcome window once it is up: ticks the box (or not) and
// presses a button.
void AnswerWelcome(bool neverAgain, TButton* (*button)(TInitialHelpForm&)) {
    QTimer::singleShot(0, [=] {
        ASSERT_TRUE(InitialHelpForm);
        ASSERT_TRUE(InitialHelpForm->Modal());
        InitialHelpForm->NoFutureCheckBox->SetChecked(neverAgain);
        Press(button(*InitialHelpForm));
    });
}
TButton* Yes(TInitialHelpForm& f) { return f.Button1; }
TButton* No(TInitialHelpForm& f) { return f.Button2; }

using ProgramTest = MainWindowTest;

}  // namespace

TEST_F(ProgramTest, TheEngineAndEveryWindowAreMadeInTheProgramsOrder) {
    const int before = Application->ComponentCount();
    sw::CreateProgramWindows(*Application, &wave_, &midi_);
    std::vector<std::string> names;
    for (int i = before; i < Application->ComponentCount(); ++i) names.push_back(Application->Components(i)->Name());
    EXPECT_EQ(names, (std::vector<std::string>{"", "MainForm", "AboutForm", "ProgressForm", "DirectorySelectionForm",
                                               "PresetMenuForm", "InitialHelpForm", "ExportAsWaveForm",
                                               "ConfigAutomationForm", "SetValueForm", "QuickMapMIDIForm",
                                               "SettingsForm", "UnknownContraptionsForm"}));
    EXPECT_TRUE(dynamic_cast<TEngineModule*>(Application->Components(before)));
    EXPECT_EQ(Application->MainForm(), MainForm) << "the first form is the main window";
    for (int i = before + 1; i < Application->ComponentCount(); ++i)
        EXPECT_FALSE(static_cast<TForm*>(Application->Components(i))->Visible()) << "hidden until used";

    Close(MainForm);
    while (Application->ComponentCount() > before)
        delete Application->Components(Application->ComponentCount() - 1);
}

TEST_F(ProgramTest, TheWelcomeWindowFollowsTheSplashUntilToldNeverAgain) {
    auto& s = plat::Settings();
    auto* help = new TInitialHelpForm(nullptr);
    EXPECT_EQ(help->Caption(), "Welcome to Sablewire");
    EXPECT_EQ(help->Memo1->Lines()[3], "using Sablewire. Would you like to view the introduction now?");

    new TSplashForm(nullptr);
    AnswerWelcome(false, Yes);
    CloseSplash();
    EXPECT_EQ(SplashForm, nullptr);
    EXPECT_EQ(help_.requests(), (std::vector<int>{2000})) << "Yes opens the introduction";
    EXPECT_FALSE(s.KeyExists(plat::RegRoot::CurrentUser, InitialHelpKey()));
    CloseSplash();  // nothing left to close: nothing shown

    new TSplashForm(nullptr);
    AnswerWelcome(true, No);
    CloseSplash();
    EXPECT_TRUE(s.KeyExists(plat::RegRoot::CurrentUser, InitialHelpKey())) << "No with the box ticked counts too";

    new TSplashForm(nullptr);
    CloseSplash();  // with the key nothing follows (a modal window would block here)
    EXPECT_EQ(SplashForm, nullptr);
    delete help;
}

TEST_F(ProgramTest, TheSplashStaysUntilTheMainWindowIsUp) {
    auto* splash = new TSplashForm(nullptr);
    EXPECT_EQ(splash->ClientWidth(), 565);
    EXPECT_EQ(splash->ClientHeight(), 297);
    EXPECT_EQ(splash->VersionLabel->Caption(), "Version 0.8b2 ");
    EXPECT_TRUE(splash->HideSplashTimer->Enabled());
    EXPECT_EQ(splash->HideSplashTimer->Interval(), 2000u);
    splash->HideSplashTimer->OnTimer(splash->HideSplashTimer);  // no main window yet
    QApplication::processEvents();
    EXPECT_EQ(SplashForm, splash);
    EXPECT_TRUE(splash->HideSplashTimer->Enabled()) << "looks again soon";
    delete splash;
    EXPECT_EQ(SplashForm, nullptr);
}

TEST_F(ProgramTest, TheFolderChooserShowsTheFolderItIsAt) {
    TDirectorySelectionForm f(nullptr);
    EXPECT_EQ(f.Caption(), "Select A Directory...");
    EXPECT_EQ(f.ClientWidth(), 253);
    EXPECT_EQ(f.ClientHeight(), 269);
    f.SetDirectory(tmp_.str());
    EXPECT_EQ(f.Directory(), tmp_.str());
    EXPECT_EQ(f.Label1->Caption(), tmp_.str());
    f.SetDirectory(tmp_.str() + "/missing");
    EXPECT_EQ(f.Directory(), tmp_.str()) << "a folder that is not there is not chosen";
    QTimer::singleShot(0, [&] { Press(f.OKButton); });
    EXPECT_EQ(f.ShowModal(), mrOk);
}

// What the folder chooser's tree shows while it is up: the folder of its current item,
// whether that item is selected, whether every folder above it is open, and whether its
// row lies within the tree's window.
struct TreeShows {
    std::string current;
    bool selected = false, openDownToIt = false, inView = false;
};

TreeShows LookAt(TFolderTree& tree) {
    QTreeView* view = tree.View();
    TreeShows t;
    const QModelIndex i = view->currentIndex();
    t.current = i.data(QFileSystemModel::FilePathRole).toString().toStdString();
    t.selected = view->selectionModel()->isSelected(i);
    t.openDownToIt = i.isValid();
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) t.openDownToIt = t.openDownToIt && view->isExpanded(p);
    const QRect row = view->visualRect(i);
    t.inView = !row.isEmpty() && row.top() >= 0 && row.bottom() < view->viewport()->height();
    return t;
}

// It opens at the folder its field names: the user's documents folder at first (as the
// file dialogs do while no folder is known), later the folder chosen last; the tree is open
// down to it with it selected and in view, also deep down and once its neighbours are read.
// And it lets go of the file system when it closes: no folder model stays behind to watch
// and read the folders that were shown.
TEST_F(ProgramTest, TheFolderChooserOpensAtTheFolderItsFieldNamesAndLetsGoOfTheFoldersWhenClosed) {
    namespace fs = std::filesystem;
    const fs::path home = tmp_.path() / "home", documents = home / "Papers";
    // Many neighbours above the folder, so that the tree must scroll to show it.
    for (int i = 0; i < 60; ++i) fs::create_directories(home / ("a" + std::to_string(100 + i)));
    fs::create_directories(documents);
    const fs::path deep = tmp_.path() / "x" / "y" / "z";
    for (int i = 0; i < 60; ++i) fs::create_directories(tmp_.path() / "x" / "y" / ("a" + std::to_string(100 + i)));
    fs::create_directories(deep);
    ScopedEnv useHome("HOME", home.string());
    ScopedEnv useConfig("XDG_CONFIG_HOME", (home / ".config").string());
    ScopedEnv useDocuments("XDG_DOCUMENTS_DIR", documents.string());

    TDirectorySelectionForm f(nullptr);
    EXPECT_EQ(f.Directory(), documents.string());
    EXPECT_EQ(f.Label1->Caption(), documents.string());
    auto run = [&](TButton* button, const std::function<void()>& inside) {
        TreeShows shown;
        std::string field;
        qsizetype models = -1;
        QTimer::singleShot(0, [&] {
            // Once the folder above has been read (the 61 folders in it come in later than
            // the tree first shows), it still shows the folder.
            auto* model = f.findChild<QFileSystemModel*>();
            const std::string above = fs::path(f.Directory()).parent_path().string();
            testkit::WaitUntil([&] {
                QApplication::processEvents();
                const QModelIndex parent = model ? model->index(QString::fromStdString(above)) : QModelIndex();
                return parent.isValid() && model->rowCount(parent) == 61;
            });
            QApplication::processEvents();
            shown = LookAt(*f.DirectoryListBox1);
            field = f.Label1->Caption();
            models = f.findChildren<QFileSystemModel*>().size();
            inside();
            Press(button);
        });
        f.ShowModal();
        EXPECT_EQ(models, 1) << "the folders are read while it shows";
        EXPECT_TRUE(f.findChildren<QFileSystemModel*>().isEmpty()) << "and let go when it closes";
        EXPECT_EQ(shown.current, field) << "the tree shows the folder its field names";
        EXPECT_TRUE(shown.selected);
        EXPECT_TRUE(shown.openDownToIt);
        EXPECT_TRUE(shown.inView);
        return shown.current;
    };
    EXPECT_EQ(run(f.OKButton, [&] { f.SetDirectory(deep.string()); }), documents.string());
    EXPECT_EQ(f.Directory(), deep.string());
    EXPECT_EQ(run(f.CancelButton, [] {}), deep.string()) << "again where it was left";
    EXPECT_EQ(f.Directory(), deep.string());

    // Without a documents folder: the home folder.
    ScopedEnv noDocuments("XDG_DOCUMENTS_DIR", (home / "Gone").string());
    TDirectorySelectionForm g(nullptr);
    EXPECT_EQ(g.Directory(), home.string());
}

// The folder it is at shows below the tree as text, with no edge that would make it look
// like a field to type in. The tree leaves out hidden folders (settings, caches), as
// file dialogs do; a folder it is at inside one still shows, and the way there.
TEST_F(ProgramTest, TheFolderChooserShowsItsFolderAsTextAndLeavesOutHiddenFolders) {
    namespace fs = std::filesystem;
    const fs::path home = tmp_.path() / "home";
    for (const char* name : {"Music", "Papers", ".cache", ".config/inner"}) fs::create_directories(home / name);
    TDirectorySelectionForm f(nullptr);
    const QImage panel = testwin::ClientPicture(*f.Panel1);
    for (const QPoint corner : {QPoint(0, 0), QPoint(panel.width() - 1, panel.height() - 1)})
        EXPECT_EQ(testwin::Pixel(panel, corner.x(), corner.y()), testwin::Px(clBtnFace)) << "no edge round the text";

    // The folders the tree lists in `dir`, once it has read them, and what it shows then.
    auto listed = [&](const fs::path& at, const fs::path& dir, TreeShows& shown) {
        std::vector<std::string> names;
        f.SetDirectory(at.string());
        QTimer::singleShot(0, [&] {
            // Asked before the tree's reading comes in: this call was queued first.
            if (auto* model = f.findChild<QFileSystemModel*>()) {
                bool read = false;
                QObject::connect(model, &QFileSystemModel::directoryLoaded, model,
                                 [&](const QString& path) { read = read || path.toStdString() == dir.string(); });
                EXPECT_TRUE(testkit::WaitUntil([&] {
                    QApplication::processEvents();
                    return read;
                }));
                const QModelIndex parent = model->index(QString::fromStdString(dir.string()));
                for (int i = 0; i < model->rowCount(parent); ++i)
                    names.push_back(model->fileName(model->index(i, 0, parent)).toStdString());
            } else {
                ADD_FAILURE() << "no folders read";
            }
            shown = LookAt(*f.DirectoryListBox1);
            Press(f.CancelButton);
        });
        f.ShowModal();
        std::sort(names.begin(), names.end());
        return names;
    };
    TreeShows shown;
    EXPECT_EQ(listed(home / "Papers", home, shown), (std::vector<std::string>{"Music", "Papers"}));
    EXPECT_EQ(shown.current, (home / "Papers").string());
    const fs::path inner = home / ".config" / "inner";
    EXPECT_EQ(listed(inner, home / ".config", shown), (std::vector<std::string>{"inner"}));
    EXPECT_EQ(shown.current, inner.string()) << "a folder inside a hidden one shows, the way there open";
    EXPECT_TRUE(shown.selected);
    EXPECT_TRUE(shown.openDownToIt);
}

TEST(ProgramPathsTest, HelpFileAndDisplayCheck) {
    EXPECT_EQ(sw::HelpFileFor("/opt/sw/bin/sablewire"), "/opt/sw/bin/sablhelp/contents.html");
    EXPECT_EQ(sw::HelpFileFor("sablewire"), "sablhelp/contents.html");

    mainkit::ScopedEnv qpa("QT_QPA_PLATFORM", "");
    mainkit::ScopedEnv wayland("WAYLAND_DISPLAY", "");
    std::string why;
    {
        mainkit::ScopedEnv display("DISPLAY", "");
        EXPECT_FALSE(sw::DisplayAvailable(why));
        EXPECT_NE(why.find("DISPLAY is not set"), std::string::npos);
    }
    {
        mainkit::ScopedEnv display("DISPLAY", ":4711");
        EXPECT_FALSE(sw::DisplayAvailable(why)) << "no server on that display";
    }
    {
        mainkit::ScopedEnv display("DISPLAY", "otherhost:0");
        EXPECT_TRUE(sw::DisplayAvailable(why));
    }
    {
        mainkit::ScopedEnv display("DISPLAY", "");
        mainkit::ScopedEnv offscreen("QT_QPA_PLATFORM", "offscreen");
        EXPECT_TRUE(sw::DisplayAvailable(why));
        mainkit::ScopedEnv xcb("QT_QPA_PLATFORM", "xcb");
        EXPECT_FALSE(sw::DisplayAvailable(why)) << "X asked for, none there";
        mainkit::ScopedEnv wl("QT_QPA_PLATFORM", "wayland");
        EXPECT_FALSE(sw::DisplayAvailable(why));
        EXPECT_NE(why.find("WAYLAND_DISPLAY"), std::string::npos);
    }
}
