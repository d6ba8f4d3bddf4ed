// The drum machine's editor: the pattern grid, its rotation, the file
// buttons and the bound knobs and check boxes.
#include <gtest/gtest.h>

#include <climits>

#include "controls/KWDWKnob.h"
#include "modules/drums/DrumsFrm.h"
#include "modules/drums/SWDrums.h"
#include "platform/forms/Grids.h"
#include "platform/forms/MouseUpFilter.h"
#include "tests/modules/common/SampleEditorFixture.h"
#include "tests/modules/common/WaveFiles.h"
#include "tests/platform/forms/TestWindows.h"

using namespace edtest;

namespace {
// Adds a drum contraption to the sample editor fixture. The editor is not opened in SetUp, so a
// test can first set the values that it should show.
class DrumsFormTest : public SampleEditorFixture {
protected:
    void SetUp() override {
        SampleEditorFixture::SetUp();
        c = doc->CreateContraptionByType("Drums");
        p = static_cast<SWDrums*>(c->GetProcessor());
    }
    TDrumsForm* Open() { return OpenAs<TDrumsForm>(c); }
    // Presses and releases 5 pixels inside the cell's corner, clear of its border, and takes the
    // place from the grid itself so that it follows the layout.
    static void PressCell(TDrumsForm* e, int col, int row, TMouseButton b = mbLeft) {
        const TRect r = e->SequenceDrawGrid->CellRect(col, row);
        Press(e->SequenceDrawGrid, b, r.Left + 5, r.Top + 5);
        Release(e->SequenceDrawGrid, b, r.Left + 5, r.Top + 5);
    }

    SWContraption* c = nullptr;
    SWDrums* p = nullptr;
};
}  // namespace

// The extension goes, folders stay, and a long name keeps its end: the 28 characters of the fourth
// case become "..." and the last 16.
TEST(DrumsForm, FileButtonCaptions) {
    const struct {
        const char* stored;
        const char* shown;
    } cases[] = {{"", "[ empty ]"},
                 {"kick.wav", "kick"},
                 {"kits/808/snare.wav", "kits/808/snare"},
                 {"a_very_long_drum_sample_name.wav", "...drum_sample_name"},
                 {"x.wav", "x"},
                 {"ab", "ab"},  // a document's name shorter than an extension
                 {"abcd", "abcd"}};
    for (const auto& c : cases) EXPECT_EQ(TDrumsForm::FileButtonCaption(c.stored), c.shown) << c.stored;
}

TEST_F(DrumsFormTest, OpensShowingTheValues) {
    p->voiceMute[3].SetValue(true);
    p->gates[1].SetValue(0b101);
    p->voiceVolume[4].SetValue(0.25);
    // Marked as saved after the values are set, so that the last check of this test can tell
    // whether opening the editor modifies the document.
    MarkSaved();
    TDrumsForm* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption(), "Drums_1");
    // A voice with no file carries the missing mark as well as the empty caption.
    EXPECT_EQ(e->FileButtons[0]->Caption(), "[ empty ] !");
    EXPECT_TRUE(e->MuteCheckBoxes[0]->Checked()) << "checked is playing";
    EXPECT_FALSE(e->MuteCheckBoxes[3]->Checked());
    EXPECT_DOUBLE_EQ(e->VolumeKnobs[4]->Value(), 0.25);
    EXPECT_EQ(e->VolumeKnobs[4]->Left(), 105 + 55 * 4);
    EXPECT_EQ(e->SequenceDrawGrid->ColCount(), 32);
    EXPECT_EQ(e->SequenceDrawGrid->RowCount(), 5);
    const QImage grid = testwin::ClientPicture(*e->SequenceDrawGrid);
    // Reads the picture at the same inset point that PressCell clicks. The pattern 0b101 must give
    // black, white, black for steps 0 to 2.
    auto shade = [&](int col, int row) {
        const TRect r = e->SequenceDrawGrid->CellRect(col, row);
        return testwin::Pixel(grid, r.Left + 5, r.Top + 5);
    };
    EXPECT_EQ(shade(0, 1), testwin::Px(clBlack));
    EXPECT_EQ(shade(1, 1), testwin::Px(clWhite));
    EXPECT_EQ(shade(2, 1), testwin::Px(clBlack));
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(DrumsFormTest, TheGridTogglesStepsAndReframeRotatesThePatterns) {
    TDrumsForm* e = Open();
    // Storing makes preset 0 the current one, so the -1 below shows that an edit in the grid
    // leaves the preset.
    c->StorePreset(0);
    PressCell(e, 3, 2);
    EXPECT_EQ(p->gates[2].GetValue(), 1 << 3);
    EXPECT_TRUE(p->gates[2].IsChanged());
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    PressCell(e, 31, 4, mbRight);  // any button
    // Step 31 is the sign bit, so setting it alone gives INT_MIN.
    EXPECT_EQ(p->gates[4].GetValue(), INT_MIN);
    PressCell(e, 3, 2);
    EXPECT_EQ(p->gates[2].GetValue(), 0);
    Press(e->SequenceDrawGrid, mbLeft, 3, 86);  // below the rows: no cell
    // The last row is the nearest to the press, so a row clamped into range would have changed
    // this pattern.
    EXPECT_EQ(p->gates[4].GetValue(), INT_MIN);

    // The space bar toggles the focused cell.
    e->SequenceDrawGrid->SetCol(7);
    e->SequenceDrawGrid->SetRow(0);
    testwin::SendKey(e->SequenceDrawGrid, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(p->gates[0].GetValue(), 1 << 7);

    p->gates[1].SetValue(1);
    ClickOn(e->ReframeLeftButton);
    EXPECT_EQ(p->gates[1].GetValue(), INT_MIN) << "step 0 goes to step 31";
    // The buttons rotate the voices together: step 7 set by the space bar moves to 6, and step 31
    // of the last voice to 30.
    EXPECT_EQ(p->gates[0].GetValue(), 1 << 6);
    EXPECT_EQ(p->gates[4].GetValue(), 1 << 30);
    ClickOn(e->ReframeRightButton);
    EXPECT_EQ(p->gates[1].GetValue(), 1);
    EXPECT_EQ(p->gates[4].GetValue(), INT_MIN);
}

TEST_F(DrumsFormTest, FileButtonsChooseEachVoicesFile) {
    // The file must really exist in the test's folder, or the caption below would carry the
    // missing mark.
    testkit::WriteWave(tmp.Path("snare.wav"), 22050, 1, 10, [](unsigned, int) { return 0; });
    TDrumsForm* e = Open();
    c->StorePreset(0);
    // The answer is queued before the click, because the dialog takes it from the script while the
    // click is handled.
    files.Answer(tmp.Path("snare.wav"));
    ClickOn(e->FileButtons[2]);
    // The dialog answers with a full path, but the property stores the name relative to the
    // sound-file folder.
    EXPECT_EQ(p->file[2].GetValue(), "snare.wav");
    EXPECT_EQ(e->FileButtons[2]->Caption(), "snare");
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    EXPECT_TRUE(plat::DiscardingMouseUp()) << "the dialog's closing click stays in the dialog";
    const std::string asked = files.requests().at(0).fileName;
    EXPECT_EQ(asked.substr(asked.size() - 6), "/*.wav") << "an empty voice starts in the last sound-file folder";
    p->file[3].SetValue("gone.wav");
    // The property was written directly, not through the button, so the controls are refreshed
    // before the caption is read.
    e->UpdateAllControls(true);
    EXPECT_EQ(e->FileButtons[3]->Caption(), "gone !");
}

TEST_F(DrumsFormTest, KnobsAndCheckBoxesAreBound) {
    TDrumsForm* e = Open();
    ClickOn(e->Gate12Checkbox);
    EXPECT_TRUE(p->gate0And1.GetValue());
    ClickOn(e->MuteCheckBox);
    EXPECT_TRUE(p->mute.GetValue());
    // The box starts checked, meaning the voice plays, so one click unchecks it and sets the
    // voice's mute to true.
    ClickOn(e->MuteCheckBoxes[1]);
    EXPECT_TRUE(p->voiceMute[1].GetValue()) << "unchecked is muted";
    DragVertically(e->VolumeKnobs[0], 17, 30, 10);
    EXPECT_GT(p->voiceVolume[0].GetValue(), 0.0);
}

// A long or missing sample's button shows the "..." before the name's end
// and the " !" mark whole inside the button; a name shows its "&" as it is.
TEST_F(DrumsFormTest, FileButtonsShowTheNamesEndAndTheMissingMarkWhole) {
    // The first two names are too long in different ways: one has many characters, the other fewer
    // but wide ones, so a limit on the character count alone would not prove that the caption
    // fits.
    p->file[0].SetValue("kits/a_very_long_kick_drum_sample_1.wav");
    p->file[1].SetValue("WWWWWWWWWWWWWWWWWWWWWW.wav");
    p->file[2].SetValue("Bass & Snare.wav");
    p->file[3].SetValue("hat.wav");
    TDrumsForm* e = Open();
    // Compares the text as drawn: a caption holds a literal "&" in escaped form, which this call
    // turns back.
    auto shown = [&](int i) { return plat::WithoutAccelerator(e->FileButtons[size_t(i)]->Caption()); };
    auto width = [&](int i) {
        TCanvas& c = e->FileButtons[size_t(i)]->Canvas();
        // The canvas takes the button's font before measuring, or the width would be that of
        // whatever font it held.
        c.Font().Assign(e->FileButtons[size_t(i)]->Font());
        return c.TextWidth(shown(i));
    };
    for (int i : {0, 1}) {
        SCOPED_TRACE(shown(i));
        EXPECT_EQ(shown(i).substr(0, 3), "...");
        EXPECT_EQ(shown(i).substr(shown(i).size() - 2), " !");
        EXPECT_LE(width(i), e->FileButtons[size_t(i)]->CaptionRect().Width());
    }
    // The shortening takes from the front, so the number that tells similar samples apart stays
    // visible: the last 10 characters are "sample_1" and the mark.
    EXPECT_EQ(shown(0).substr(shown(0).size() - 10), "sample_1 !");
    EXPECT_EQ(shown(2), "Bass & Snare !");
    EXPECT_EQ(shown(3), "hat !") << "a short name is left whole";
}
