// The comb bank's editor: each comb's frequency by slider, typed number or note, with the
// nearest note shown.
#include <gtest/gtest.h>

#include "app/EditorValues.h"
#include "controls/KWDWSlider.h"
#include "modules/ModuleMakers.h"
#include "modules/combs/Combs5Frm.h"
#include "platform/forms/StdCtrls.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {
// Drives the five-comb editor over a live processor and checks that slider, edit, note panel and
// property stay in step whichever of them changes first. The fixture builds the processor and
// leaves opening the editor to each test, so a test can prepare values and a preset beforehand.
// The tests also watch the current preset and the modified flag, which show whether the editor
// wrote anything back.
class Combs5FormTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
        c = doc->CreateContraptionByType("5Combs");
        p = static_cast<SW5Combs*>(c->GetProcessor());
    }
    SWContraption* c = nullptr;
    SW5Combs* p = nullptr;
};
}  // namespace

TEST_F(Combs5FormTest, OpensWithEveryRowShowingItsComb) {
    // 125.456 Hz lies between b3 (about 123.47) and c4 (about 130.81), nearer to b3 but not on it,
    // so row 3 alone must show its note in grey. Its third decimal also makes the cut in the edit
    // visible.
    p->frequency[3].SetValue(125.456);
    // Storing the preset and marking the document saved come before opening, so that a write from
    // the editor while it fills its controls would show in the checks at the end.
    c->StorePreset(4);
    MarkSaved();
    TCombs5Form* e = OpenAs<TCombs5Form>(c);
    ASSERT_NE(e, nullptr);
    // Integer division leaves some slack: a width from 530 to 539 passes.
    EXPECT_EQ(e->ClientWidth() / 10, 532 / 10);
    EXPECT_EQ(e->Label1->Caption(), "Master Gain:");
    EXPECT_EQ(e->Label3->Caption(), "Reverb time:");
    const char* notes[] = {"a3", "a4", "a5", "b3", "a7"};
    for (int k = 0; k < TCombs5Form::kRows; ++k) {
        EXPECT_EQ(e->RowLabel[k]->Caption(), std::to_string(k + 1));
        EXPECT_EQ(e->FrequencySlider[k]->Top(), 73 + 24 * k);
        EXPECT_EQ(e->FrequencySlider[k]->Scale(), scLogarithmic);
        EXPECT_EQ(e->FrequencySlider[k]->Min(), 16.0);
        EXPECT_EQ(e->FrequencySlider[k]->Max(), 2000.0);
        EXPECT_NEAR(e->FrequencySlider[k]->Value(), p->frequency[k].GetValue(), 1e-9);
        EXPECT_DOUBLE_EQ(e->ReverbSlider[k]->Value(), k + 1.0);
        EXPECT_EQ(e->NotePanel[k]->Caption(), notes[k]) << k;
        EXPECT_EQ(e->NotePanel[k]->Font().Color(), k == 3 ? clGrayText : clWindowText) << k;
    }
    EXPECT_EQ(e->FrequencyEdit[0]->Text(), "110.00");
    // Rounding would give 125.46 instead.
    EXPECT_EQ(e->FrequencyEdit[3]->Text(), "125.45") << "two decimals, cut";
    // Showing the cut number takes nothing back: the frequency and the preset stay.
    EXPECT_EQ(p->frequency[3].GetValue(), 125.456);
    EXPECT_EQ(c->GetCurrentPreset(), 4);
    EXPECT_FALSE(doc->IsModified());
}

TEST_F(Combs5FormTest, TypingAFrequencyInRangeSetsItAndAnyOtherGreysTheEdit) {
    TCombs5Form* e = OpenAs<TCombs5Form>(c);
    c->StorePreset(0);
    // 3000 lies above the slider's maximum of 2000, so the comb keeps its default of 440 and the
    // stored preset stays current.
    e->FrequencyEdit[2]->SetText("3000");
    EXPECT_EQ(p->frequency[2].GetValue(), 440.0);
    EXPECT_EQ(e->FrequencyEdit[2]->Font().Color(), clGrayText);
    EXPECT_EQ(c->GetCurrentPreset(), 0);

    e->FrequencyEdit[2]->SetText("220");
    EXPECT_EQ(p->frequency[2].GetValue(), 220.0);
    EXPECT_TRUE(p->frequency[2].IsChanged());
    EXPECT_EQ(e->FrequencyEdit[2]->Font().Color(), clWindowText);
    EXPECT_NEAR(e->FrequencySlider[2]->Value(), 220.0, 1e-9);
    EXPECT_EQ(e->NotePanel[2]->Caption(), "a4");
    EXPECT_EQ(e->NotePanel[2]->Font().Color(), clWindowText);
    // An accepted change leaves the stored preset, and -1 stands for no current preset.
    EXPECT_EQ(c->GetCurrentPreset(), -1);

    e->FrequencyEdit[2]->SetText("");
    EXPECT_EQ(p->frequency[2].GetValue(), 220.0) << "an empty edit changes nothing";
    e->FrequencyEdit[2]->SetText("2x0");
    EXPECT_EQ(p->frequency[2].GetValue(), 220.0);
    // A count of one also shows that neither the empty text nor the out-of-range 3000 raised a
    // message.
    ASSERT_EQ(messages.shown().size(), 1u) << "a text that is no number is a conversion error";
    EXPECT_EQ(messages.shown()[0].text, "'2x0' is not a valid floating point value");
}

TEST_F(Combs5FormTest, PickingANoteTunesTheComb) {
    TCombs5Form* e = OpenAs<TCombs5Form>(c);
    int selected = -1;
    // The handler is set up before the click because the click opens the picker modally. It reads
    // the selected key before pressing another one, and selected starts at -1 so that a handler
    // that did not run fails the check.
    WhenModal([&] {
        TPianoNotes* picker = OpenPicker();
        ASSERT_NE(picker, nullptr);
        selected = picker->Keyboard->SelectedKey();
        const TPoint at = PointOnKey(*picker->Keyboard, 60);
        ASSERT_GE(at.x, 0);
        Press(picker->Keyboard, mbLeft, at.x, at.y);
        Release(picker->Keyboard, mbLeft, at.x, at.y);
    });
    ClickOn(e->NotePanel[1], mbLeft, 5, 5);
    EXPECT_EQ(selected, 57) << "the comb's note (220 Hz) selected";
    EXPECT_DOUBLE_EQ(p->frequency[1].GetValue(), NoteToFrequency(60));
    EXPECT_EQ(e->FrequencyEdit[1]->Text(), FormatDecimals(NoteToFrequency(60), 2));
    EXPECT_NEAR(e->FrequencySlider[1]->Value(), NoteToFrequency(60), 1e-9);
    EXPECT_EQ(e->NotePanel[1]->Caption(), "c5");
}

TEST_F(Combs5FormTest, SlidersWriteTheirProperties) {
    TCombs5Form* e = OpenAs<TCombs5Form>(c);
    Press(e->GainSlider[4], mbLeft, 10, 10);
    e->GainSlider[4]->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 100, 10);
    Release(e->GainSlider[4], mbLeft, 100, 10);
    EXPECT_DOUBLE_EQ(p->gain[4].GetValue(), e->GainSlider[4]->Value());
    // 0.0625 is the default gain of the last comb, so this proves that the drag moved it.
    EXPECT_NE(p->gain[4].GetValue(), 0.0625);

    // A frequency set from elsewhere (a controller) shows in its row.
    p->frequency[0].SetValue(265.0);
    // The editor is told of the change by hand. 265 Hz is nearest to c5 at about 261.63, the next
    // semitone being about 277.18.
    e->PropertyChanged(p->frequency[0], true);
    EXPECT_EQ(e->FrequencyEdit[0]->Text(), "265.00");
    EXPECT_EQ(e->NotePanel[0]->Caption(), "c5");
    EXPECT_EQ(e->NotePanel[0]->Font().Color(), clGrayText) << "near c5, not on it";
}
