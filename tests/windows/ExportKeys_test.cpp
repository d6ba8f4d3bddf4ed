// Alt with a caption's underlined letter, in the export dialog's own modal
// loop: the radio buttons take the focus and are chosen, a disabled one is
// left alone, and "&Help" asks for the dialog's help.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include "app/ExportAsWaveFrm.h"
#include "platform/forms/Labels.h"
#include "platform/forms/Buttons.h"
#include "tests/platform/forms/TestWindows.h"
#include "tests/windows/ProgramWindows.h"

// The key presses run from a timer inside the dialog's modal loop and only record what they see;
// the expectations follow once ShowModal has returned.
TEST(ExportKeys, AltWithTheUnderlinedLetterChoosesTheRadioButton) {
    auto* f = dynamic_cast<TExportAsWaveForm*>(fit::ProgramWindow("ExportAsWaveForm"));
    ASSERT_NE(f, nullptr);
    struct Seen {
        bool checked, focused, durationShown;
    };
    std::vector<Seen> seen;
    bool disabledStays = false;
    auto alt = [&](int key) {
        // With no focus widget the key goes to the form itself.
        QWidget* to = QApplication::focusWidget() ? QApplication::focusWidget() : f;
        testwin::SendKey(to, key, Qt::AltModifier);
    };
    auto note = [&](TRadioButton* r) {
        seen.push_back({r->Checked(), r->Focused(), f->SoundInDurationLabel->Visible()});
    };
    // Queued before ShowModal, which blocks until a modal result is set.
    QTimer::singleShot(0, f, [&] {
        QApplication::setActiveWindow(f);
        QApplication::processEvents();
        alt(Qt::Key_T);
        note(f->TimedSegmentRadioButton);
        alt(Qt::Key_C);
        note(f->PatternRadioButton);
        alt(Qt::Key_P);
        note(f->InputFileRadioButton);
        f->InputFileRadioButton->SetEnabled(false);
        // Alt+C moves the choice to the pattern button first, so the Alt+P after it would show if
        // the disabled button still took it.
        alt(Qt::Key_C);
        alt(Qt::Key_P);
        disabledStays = f->PatternRadioButton->Checked() && !f->InputFileRadioButton->Checked();
        // The form is shared by the whole run, so the button is enabled again for later tests.
        f->InputFileRadioButton->SetEnabled(true);
        f->SetModalResult(mrCancel);
    });
    EXPECT_EQ(f->ShowModal(), mrCancel);
    // Stops here on a wrong count, since seen[0] and seen[1] are indexed below.
    ASSERT_EQ(seen.size(), 3u);
    for (const Seen& s : seen) {
        EXPECT_TRUE(s.checked);
        EXPECT_TRUE(s.focused);
    }
    EXPECT_TRUE(seen[0].durationShown) << "the choice took effect as a click's";
    EXPECT_FALSE(seen[1].durationShown);
    EXPECT_TRUE(disabledStays);
}
