// What the window system decides, checked where it decides it: these tests
// run with the other window tests (offscreen) and once more on a virtual X
// display under a window manager (tests/app/with_window_manager.sh), where a
// maximised window gets its size from the window manager after it shows and
// a text field's keys follow the desktop's key scheme.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <fstream>

#include "app/ExportAsWaveFrm.h"
#include "controls/KWNumberEdit.h"
#include "platform/sync/Thread.h"
#include "tests/app/EditorFixture.h"
#include "tests/app/PatchWindowKit.h"

using plat::RegRoot;

namespace {
using WindowSystemPlacement = mainkit::MainWindowTest;
using WindowSystemKeys = patchwin::PatchWindowTest;
}  // namespace

// A document named on the command line keeps its patcher width when the
// window comes up maximised, though it opens before the window has its size.
TEST_F(WindowSystemPlacement, ADocumentOfTheCommandLineKeepsItsPatcherWidthInAMaximisedWindow) {
    TMainForm* f = Open();
    f->SetWindowState(wsNormal);
    f->SetBounds(0, 0, 1000, 500);
    f->Panel2->SetWidth(740);
    const std::string song = tmp_.Path("wide.swh");
    std::ofstream(song) << SWDocument::Instance()->WriteToString();
    Close(f);
    auto& s = plat::Settings();
    const std::string key = Key("Main Window");
    s.WriteBool(RegRoot::CurrentUser, key, "Maximized", true);
    s.WriteInteger(RegRoot::CurrentUser, key, "Width", 706);  // restored: too narrow for it

    TMainForm::SetArguments({song});
    f = Open();
    f->Show();
    for (int i = 0; i < 500 && f->ClientWidth() < 790; ++i) {
        QApplication::processEvents();
        plat::SleepMs(10);
    }
    ASSERT_EQ(f->WindowState(), wsMaximized);
    ASSERT_GE(f->ClientWidth(), 790) << "the window got its maximised size";
    EXPECT_EQ(SWDocument::Instance()->GetPath(), song);
    EXPECT_EQ(f->Panel2->Width(), 740);
}

// Menu shortcuts run from a number field as from anywhere in the window
// (Ctrl+E exports); the field keeps select all, undo and the clipboard keys.
TEST_F(WindowSystemKeys, MenuShortcutsRunFromANumberFieldThatKeepsItsOwnKeys) {
    NewAt(20, 120, "SoundOut");
    TExportAsWaveForm exportForm(nullptr);
    f->TempoNumberEdit->Edit().SetFocus();
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_TRUE(field);
    bool exporting = false;
    QObject scope;
    QTimer::singleShot(0, &scope, [&] {
        exporting = exportForm.Modal();
        if (exporting) edtest::ClickOn(exportForm.CancelButton);
    });
    QTest::keyClick(field, Qt::Key_E, Qt::ControlModifier);
    EXPECT_TRUE(exporting) << "Ctrl+E in the tempo field";

    f->TempoNumberEdit->Edit().SetFocus();
    field->deselect();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(field->selectedText(), field->text()) << "Ctrl+A selects the field's text";
    QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(), field->text()) << "Ctrl+C copies it";
}
