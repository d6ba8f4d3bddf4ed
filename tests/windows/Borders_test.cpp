// The program's windows offer a window manager exactly the buttons their
// borders give: its dialogs keep their size and show the close box at most,
// the note picker is a tool window without one, and the main window can be
// minimised, maximised and resized.
#include <gtest/gtest.h>

#include "app/MainFrm.h"
#include "app/PianoNotesFrm.h"
#include "platform/forms/Forms.h"
#include "tests/windows/ProgramWindows.h"

namespace {
struct Frame {
    Qt::WindowType type;
    bool close, minimise, maximise, fixed;
};

Frame FrameOf(TForm& f) {
    const Qt::WindowFlags flags = f.windowFlags();
    return {f.windowType(), bool(flags & Qt::WindowCloseButtonHint), bool(flags & Qt::WindowMinimizeButtonHint),
            bool(flags & Qt::WindowMaximizeButtonHint), f.minimumSize() == f.maximumSize()};
}
}  // namespace

TEST(WindowBorders, EachWindowShowsTheButtonsItsBorderGives) {
    const struct {
        const char* window;
        Frame frame;
    } cases[] = {
        {"SetValueForm", {Qt::Dialog, true, false, false, true}},
        {"InitialHelpForm", {Qt::Dialog, false, false, false, true}},
        {"ExportAsWaveForm", {Qt::Dialog, true, false, false, true}},
        {"SettingsForm", {Qt::Dialog, true, false, false, true}},
        {"QuickMapMIDIForm", {Qt::Dialog, false, false, false, true}},
        {"ConfigAutomationForm", {Qt::Dialog, true, false, false, true}},
        {"AboutForm", {Qt::Dialog, true, false, false, true}},
        {"MainForm", {Qt::Window, true, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.window);
        TForm* f = fit::ProgramWindow(c.window);
        ASSERT_NE(f, nullptr);
        const Frame got = FrameOf(*f);
        EXPECT_EQ(got.type, c.frame.type);
        EXPECT_EQ(got.close, c.frame.close);
        EXPECT_EQ(got.minimise, c.frame.minimise);
        EXPECT_EQ(got.maximise, c.frame.maximise);
        EXPECT_EQ(got.fixed, c.frame.fixed);
        if (got.fixed) {
            EXPECT_EQ(f->maximumSize(), QSize(f->Width(), f->Height()));
        }
    }
    TPianoNotes notes(nullptr);
    const Frame picker = FrameOf(notes);
    EXPECT_EQ(picker.type, Qt::Tool);
    EXPECT_FALSE(picker.close || picker.minimise || picker.maximise) << "no border icons";
    EXPECT_TRUE(picker.fixed);
}
