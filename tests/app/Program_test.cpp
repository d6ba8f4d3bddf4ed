#include <gtest/gtest.h>

#include <QApplication>
#include <QFileSystemModel>
#include <QTimer>
#include <QTreeView>

#include <filesystem>
#include <functional>

#include "app/InitialHelpFrm.h"
#include "app/Program.h"
#include "app/SelectDirectoryFrm.h"
#include "app/SplashFrm.h"
#include "tests/app/MainWindowKit.h"

using mainkit::MainWindowTest;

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

// It opens at the working folder, later at the folder chosen last, and it
// lets go of the file system when it closes: no folder model stays behind
// to watch and read the folders that were shown.
TEST_F(ProgramTest, TheFolderChooserOpensWhereTheUserIsAndLetsGoOfTheFoldersWhenClosed) {
    TDirectorySelectionForm f(nullptr);
    auto run = [&](TButton* button, const std::function<void()>& inside) {
        std::string shown;
        qsizetype models = -1;
        QTimer::singleShot(0, [&] {
            QTreeView* view = f.DirectoryListBox1->View();
            shown = view->currentIndex().data(QFileSystemModel::FilePathRole).toString().toStdString();
            models = f.findChildren<QFileSystemModel*>().size();
            inside();
            Press(button);
        });
        f.ShowModal();
        EXPECT_EQ(models, 1) << "the folders are read while it shows";
        EXPECT_TRUE(f.findChildren<QFileSystemModel*>().isEmpty()) << "and let go when it closes";
        return shown;
    };
    const std::string here = std::filesystem::current_path().lexically_normal().string();
    EXPECT_EQ(run(f.OKButton, [&] { f.SetDirectory(tmp_.str()); }), here);
    EXPECT_EQ(f.Directory(), tmp_.str());
    EXPECT_EQ(run(f.CancelButton, [] {}), tmp_.str()) << "again where it was left";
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
