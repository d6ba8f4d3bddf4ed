// The bass line's editor: waveform buttons, the grid of gates, accents, ties
// and notes with the note picker, rotation, transposition and randomising.
#include <gtest/gtest.h>

#include "controls/KWDWKnob.h"
#include "controls/KWPianoKeyboard.h"
#include "app/PianoNotesFrm.h"
#include "core/signal/MGNoise.h"
#include "modules/ModuleMakers.h"
#include "modules/bassline/BasslineFrm.h"
#include "modules/bassline/SWBassline.h"
#include "platform/forms/Grids.h"
#include "platform/forms/Menus.h"
#include "platform/forms/SpeedButton.h"
#include "tests/app/EditorFixture.h"
#include "tests/platform/forms/TestWindows.h"

using namespace edtest;

namespace {
// Each test gets a fresh Bassline contraption c and its processor p. Tests act on the editor and
// read p, or change p and look at the editor. Neither pointer is deleted here.
class BasslineFormTest : public EditorFixture {
protected:
    void SetUp() override {
        // The base set-up has to come first, because doc is used two lines below; the makers must
        // be registered before a contraption can be made by type name.
        EditorFixture::SetUp();
        RegisterModuleMakers();
        c = doc->CreateContraptionByType("Bassline");
        p = static_cast<SWBassline*>(c->GetProcessor());
    }
    TBasslineForm* Open() { return OpenAs<TBasslineForm>(c); }
    // The midpoint of the cell's rectangle, in the grid's own coordinates, keeps clicks and pixel
    // probes off the grid lines. Columns are steps 0 to 15.
    static TPoint CellCentre(TBasslineForm* e, int col, int row) {
        const TRect r = e->SequenceDrawGrid->CellRect(col, row);
        return {(r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2};
    }
    static void PressCell(TBasslineForm* e, int col, int row) {
        const TPoint at = CellCentre(e, col, row);
        ClickOn(e->SequenceDrawGrid, mbLeft, at.x, at.y);
    }
    SWContraption* c = nullptr;
    SWBassline* p = nullptr;
};

}  // namespace

TEST_F(BasslineFormTest, OpensShowingTheValues) {
    p->cutoffFreq.SetValue(0.75);
    // Element 7 of notes1 is step 15, since notes0 holds steps 0 to 7 and notes1 steps 8 to 15. As
    // a signed byte 200 reads as 200 - 256 = -56.
    p->notes1.SetAt(7, -56);  // a document's byte of 200 is drawn as a rest
    // Saving after the two changes above makes the later IsModified check speak only of what
    // opening the editor did.
    MarkSaved();
    TBasslineForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption(), "Bassline_1");
    EXPECT_TRUE(e->SawSpeedButton->Down());
    EXPECT_FALSE(e->SquareSpeedButton->Down());
    EXPECT_DOUBLE_EQ(e->CutoffKnob->Value(), 0.75);
    EXPECT_EQ(e->LFORateKnob->Min(), 0.1);
    EXPECT_EQ(e->LFODepthKnob->Top(), 90);
    EXPECT_EQ(e->SequenceDrawGrid->RowHeights(3), 17);
    const QImage grid = testwin::ClientPicture(*e->SequenceDrawGrid);
    // Step 5 stands for the defaults: gates start as 0xffff, so its gate cell is black, and ties
    // start as 0, so its tie cell is white.
    const TPoint gate = CellCentre(e, 5, 0), tie = CellCentre(e, 5, 2);
    EXPECT_EQ(testwin::Pixel(grid, gate.x, gate.y), testwin::Px(clBlack)) << "every step plays";
    EXPECT_EQ(testwin::Pixel(grid, tie.x, tie.y), testwin::Px(clWhite));
    EXPECT_FALSE(doc->IsModified());
    EXPECT_DOUBLE_EQ(p->lfoRate.GetValue(), 0.0) << "the knob shows 0.1 but writes nothing back";

    // Writing the property directly bypasses the editor, so the buttons are checked only after an
    // explicit update.
    p->waveform.SetValue(1);
    e->UpdateAllControls(true);
    EXPECT_TRUE(e->SquareSpeedButton->Down());
    EXPECT_FALSE(e->SawSpeedButton->Down());
}

TEST_F(BasslineFormTest, OwnHandlersWriteWithoutClearingThePreset) {
    TBasslineForm* e = Open();
    // Storing makes preset 0 the current one. The editor's own handlers must leave it current,
    // whereas a bound control resets it to -1, so the knob has to be dragged last.
    c->StorePreset(0);
    ClickOn(e->SquareSpeedButton);
    EXPECT_EQ(p->waveform.GetValue(), 1);
    ClickOn(e->SawSpeedButton);
    EXPECT_EQ(p->waveform.GetValue(), 0);

    // A click toggles one bit, the column being the bit number. Gates start full, so column 4
    // leaves 0xffef; accents start empty, so column 15 gives 0x8000.
    PressCell(e, 4, TBasslineForm::kGatesRow);
    EXPECT_EQ(p->gates.GetValue(), 0xffff & ~(1 << 4));
    PressCell(e, 15, TBasslineForm::kAccentsRow);
    EXPECT_EQ(p->accents.GetValue(), 1 << 15);
    PressCell(e, 0, TBasslineForm::kTiesRow);
    EXPECT_EQ(p->ties.GetValue(), 1);
    // Space toggles the cell under the grid's cursor as a click would. Bit 0 is already set by the
    // click before, so adding bit 2 gives 5.
    e->SequenceDrawGrid->SetCol(2);
    e->SequenceDrawGrid->SetRow(TBasslineForm::kTiesRow);
    testwin::SendKey(e->SequenceDrawGrid, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(p->ties.GetValue(), 0b101);
    EXPECT_EQ(c->GetCurrentPreset(), 0);

    DragVertically(e->ResonanceKnob, 17, 30, 10);
    EXPECT_GT(p->resonance.GetValue(), 0.0);
    EXPECT_EQ(c->GetCurrentPreset(), -1) << "a bound knob clears it";
}

TEST_F(BasslineFormTest, ANoteIsPickedOnThePianoKeyboard) {
    TBasslineForm* e = Open();
    // An ASSERT inside the lambda leaves only the lambda, and a callback that never runs fails
    // nothing by itself; this flag proves that the picker really came up.
    bool opened = false;
    // The callback is set up before the click because the picker is modal: it must be answered
    // while the click is still being handled.
    WhenModal([&] {
        TPianoNotes* picker = OpenPicker();
        ASSERT_NE(picker, nullptr);
        opened = true;
        KWPianoKeyboard& kb = *picker->Keyboard;
        const TPoint key = PointOnKey(kb, 48);
        ClickOn(&kb, mbLeft, key.x, key.y);
    });
    const TPoint at = CellCentre(e, 9, TBasslineForm::kNotesRow);
    ClickOn(e->SequenceDrawGrid, mbLeft, at.x, at.y);
    EXPECT_TRUE(opened);
    EXPECT_EQ(p->NoteOfStep(9), 48);
    EXPECT_EQ(p->gates.GetValue(), 0xffff) << "the notes row toggles no bit";

    // Button1 closes the picker without a choice. Step 9 must keep the 48 picked above, not fall
    // back to its initial 36.
    WhenModal([&] { ClickOn(OpenPicker()->Button1); });
    ClickOn(e->SequenceDrawGrid, mbLeft, at.x, at.y);
    EXPECT_EQ(p->NoteOfStep(9), 48) << "cancelled";
}

TEST_F(BasslineFormTest, ReframeAndTranspose) {
    TBasslineForm* e = Open();
    // Markers at both ends make the wrap visible. Turning left moves bit n to n - 1 and bit 0 to
    // 15, so gates 1 becomes 0x8000 and ties 0x8000 becomes 0x4000; the notes travel the same way,
    // and turning right undoes it.
    p->gates.SetValue(1);
    p->ties.SetValue(0x8000);
    p->notes0.SetAt(0, 40);
    p->notes0.SetAt(1, 0);
    p->notes1.SetAt(7, 120);
    ClickOn(e->ReframeLeftButton);
    EXPECT_EQ(p->gates.GetValue(), 0x8000);
    EXPECT_EQ(p->ties.GetValue(), 0x4000);
    EXPECT_EQ(p->NoteOfStep(0), 0) << "step 1's note moves to step 0";
    EXPECT_EQ(p->NoteOfStep(15), 40) << "step 0's note to step 15";
    EXPECT_EQ(p->NoteOfStep(14), 120);
    ClickOn(e->ReframeRightButton);
    EXPECT_EQ(p->gates.GetValue(), 1);
    EXPECT_EQ(p->NoteOfStep(0), 40);
    EXPECT_EQ(p->NoteOfStep(15), 120);

    std::string offered;
    // Stands in for the user at the popup menu: it records every caption offered and picks the one
    // asked for, or nothing if it is absent. The presenter is local, so it must live through both
    // the press and the release that follow.
    auto transpose = [&](const std::string& caption) {
        plat::ScopedMenuPresenter choose([&](TPopupMenu& menu, int, int) -> TMenuItem* {
            offered.clear();
            TMenuItem* chosen = nullptr;
            for (int i = 0; i < menu.Items().Count(); ++i) {
                offered += menu.Items().Items(i)->Caption() + " ";
                if (menu.Items().Items(i)->Caption() == caption) chosen = menu.Items().Items(i);
            }
            return chosen;
        });
        Press(e->TransposeButton, mbLeft, 3, 3);
        Release(e->TransposeButton, mbLeft, 3, 3);
    };
    transpose("+12");
    EXPECT_EQ(offered, "-1 -2 -3 -4 -5 -6 -7 -8 -9 -10 -11 -12 +12 +11 +10 +9 +8 +7 +6 +5 +4 +3 +2 +1 ");
    // The limit applies to each note on its own. After two rises step 0 has gone 40, 52, 64, while
    // step 15 would reach 132 and so stays at 120 both times. The -3 that follows then moves both,
    // to 61 and 117.
    transpose("+12");
    EXPECT_EQ(p->NoteOfStep(1), 24) << "a rest moved up twice becomes key 24";
    EXPECT_EQ(p->NoteOfStep(0), 64);
    EXPECT_EQ(p->NoteOfStep(15), 120) << "beyond 127 it stays";
    transpose("-3");
    EXPECT_EQ(p->NoteOfStep(0), 61);
    EXPECT_EQ(p->NoteOfStep(15), 117);
}

TEST_F(BasslineFormTest, RandomiseDrawsNotesAndStepsFromTheSharedNoise) {
    TBasslineForm* e = Open();
    c->StorePreset(0);
    // The noise source is shared by all editors of this class, so its state depends on earlier
    // use; a fixed seed makes the expected values computable.
    TBasslineForm::RandomSource().seed = 0x12345678u;
    ClickOn(e->RandomizeNotesButton);
    // The first step by hand: v(x) = ((x >> 16) & 0x7fff) / 32768, L(x) = 1103515245 x + 12345.
    auto v = [](std::uint32_t x) { return double((x >> 16) & 0x7fffu) / 32768.0; };
    auto L = [](std::uint32_t x) { return x * 1103515245u + 12345u; };
    const std::uint32_t s = 0x12345678u;
    // A draw reads the seed and then advances it, so the gate uses s, the tie and the note L(s),
    // and the accent L(L(s)). Here these give v of about 0.142, 0.089 and 0.869: gate on (2.13 <
    // 10), tie on (1.34 < 3), key 20 + 2 = 22, accent off (13.04 is not below 5).
    EXPECT_EQ(p->NoteOfStep(0), int(20 + 24 * v(L(s))));
    EXPECT_EQ(p->gates.GetValue() & 1, 15 * v(s) < 10 ? 1 : 0);
    EXPECT_EQ(p->ties.GetValue() & 1, 15 * v(L(s)) < 3 ? 1 : 0);
    EXPECT_EQ(p->accents.GetValue() & 1, 15 * v(L(L(s))) < 5 ? 1 : 0);
    EXPECT_EQ(c->GetCurrentPreset(), 0);

    // Over many draws: keys 20..43, about 2/3 of the steps play, and a tied step's key is at
    // most 24 (its tie and its note share a draw).
    int steps = 0, gated = 0;
    // The bounds follow from v < 1: 20 + 24v stays below 44. A tie needs 15v < 3, so v < 0.2 and
    // the key is at most int(24.8) = 24. Changing the order of draws breaks that link.
    for (int round = 0; round < 50; ++round) {
        ClickOn(e->RandomizeNotesButton);
        for (int st = 0; st < 16; ++st, ++steps) {
            const int note = p->NoteOfStep(st);
            ASSERT_GE(note, 20);
            ASSERT_LE(note, 43);
            gated += (p->gates.GetValue() >> st) & 1;
            if ((p->ties.GetValue() >> st) & 1) {
                ASSERT_LE(note, 24);
            }
        }
        ASSERT_EQ(p->gates.GetValue() & ~0xffff, 0);
    }
    // A gate needs 15v < 10, hence 2/3. Over 800 steps the standard deviation is about 0.017, so
    // 0.06 leaves room for chance.
    EXPECT_NEAR(double(gated) / steps, 2.0 / 3.0, 0.06);
}
