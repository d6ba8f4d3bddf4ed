// The editors' value texts, note arithmetic and the note picker.
#include <gtest/gtest.h>

#include <QApplication>

#include <cmath>
#include <limits>

#include "app/EditorValues.h"
#include "app/PianoNotesFrm.h"
#include "controls/KWPianoKeyboard.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

TEST(EditorValues, Texts) {
    struct {
        double v;
        // Digits past the second are cut off, not rounded: 1234.5678 gives 1234.56 and -2.349
        // gives -2.34, towards zero. A value within a tiny distance of a whole number counts as
        // whole, so 2.99999999999 gives 3.00. Whole values get two zeros, while a shorter fraction
        // is not padded: 0.5 stays 0.5.
        const char* want;
    } decimals[] = {{1234.5678, "1234.56"}, {440, "440.00"},  {0.5, "0.5"},         {-2.349, "-2.34"},
                    {2.99999999999, "3.00"}, {1.5e-12, "0.00"}, {1e11, "100000000000.00"}, {0, "0.00"}};
    for (auto k : decimals) EXPECT_EQ(FormatDecimals(k.v, 2), k.want) << k.v;
    EXPECT_EQ(FormatSeconds(2.5), "2.5 (sec)");
    EXPECT_EQ(FormatSeconds(3), "3.00 (sec)");
    EXPECT_EQ(FormatSeconds(1.23456), "1.23 (sec)");
    // The octave is the key divided by 12, rounded down, with no offset: 60 is 5 * 12 + 0, so c5,
    // and 127 is 10 * 12 + 7, so g10. Key -1 must round down to octave -1 with remainder 11, which
    // gives b-1.
    struct {
        int key;
        const char* name;
    } names[] = {{60, "c5"}, {69, "a5"}, {12, "c1"}, {0, "c0"}, {13, "c#1"}, {127, "g10"}, {-1, "b-1"}};
    for (auto k : names) EXPECT_EQ(NoteName(k.key), k.name) << k.key;
}

TEST(EditorValues, NotesAndFrequencies) {
    EXPECT_NEAR(NoteToFrequency(69), 440.00006, 1e-5);
    EXPECT_NEAR(NoteToFrequency(60), 261.6256, 1e-4);
    EXPECT_NEAR(NoteToFrequency(0), 8.1758, 1e-4);
    struct {
        double f;
        int key;
        // The nearest key is returned even when the match is not exact: 445 and 435 both give 69
        // with false. The switch from key 59 to 60 lies between 254 and 254.5.
        bool exact;
    } cases[] = {{440, 69, true}, {445, 69, false}, {439.9, 69, true}, {435, 69, false},
                 {261.6256, 60, true}, {254.5, 60, false}, {254, 59, false}};
    for (auto k : cases) {
        // Starts as the opposite of the expected answer, so a call that leaves the flag unwritten
        // fails.
        bool exact = !k.exact;
        EXPECT_EQ(FrequencyToNoteExact(k.f, exact), k.key) << k.f;
        EXPECT_EQ(exact, k.exact) << k.f;
        EXPECT_EQ(FrequencyToNote(k.f), k.key) << k.f;
    }
    // Frequencies no note has are guarded, not undefined.
    for (double f : {0.0, -5.0, std::numeric_limits<double>::quiet_NaN()}) EXPECT_EQ(FrequencyToNote(f), 0) << f;
}


TEST(NotePicker, ReturnsTheKeyClickedOrMinusOne) {
    int left = -1;
    std::string shownName, nameAfterMove;
    // Queued before ShowNotePicker, because that call returns only when the picker closes; the
    // steps run inside its modal loop.
    WhenModal([&] {
        TPianoNotes* p = OpenPicker();
        ASSERT_NE(p, nullptr);
        left = p->Left();
        shownName = p->Panel2->Caption();
        EXPECT_EQ(p->Caption(), "Select A Note...");
        EXPECT_EQ(p->Button1->Width(), p->Keyboard->Width() - 42);
        TPoint at = PointOnKey(*p->Keyboard, 69);
        ASSERT_GE(at.x, 0);
        Press(p->Keyboard, mbLeft, at.x, at.y);
        nameAfterMove = p->Panel2->Caption();
        Release(p->Keyboard, mbLeft, at.x, at.y);
    });
    EXPECT_EQ(ShowNotePicker(10, 300, 60, 12, 65), 69);
    EXPECT_EQ(left, 0) << "opened at x = 10: kept on the screen";
    EXPECT_EQ(shownName, "c5");
    EXPECT_EQ(nameAfterMove, "a5");

    WhenModal([&] {
        TPianoNotes* p = OpenPicker();
        ASSERT_NE(p, nullptr);
        ClickOn(p->Button1);
    });
    EXPECT_EQ(ShowNotePicker(400, 300, 24, 12, 84), -1);
    WhenModal([&] {
        TPianoNotes* p = OpenPicker();
        ASSERT_NE(p, nullptr);
        p->Close();  // by the window manager
    });
    EXPECT_EQ(ShowNotePicker(400, 300, 24, 12, 84), -1);
}
