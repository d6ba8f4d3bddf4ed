// The additive synthesiser's editor in a properties pane: its sliders, the
// frequency typed as text and the drawn period.
#include <gtest/gtest.h>

#include "controls/KWDWSlider.h"
#include "modules/ModuleMakers.h"
#include "modules/harmonics/Additive10Frm.h"
#include "modules/harmonics/SWAdditive10.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/NumText.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/StdCtrls.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {
// Every test gets its own contraption, made by type name, and p points at the processor inside it.
// A test can therefore set or read properties directly and compare them with what the editor
// shows.
class Additive10FormTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // The makers have to be registered before the contraption is created by its type name.
        RegisterModuleMakers();
        c = doc->CreateContraptionByType("10Harmonics");
        // The cast is unchecked: the type name above must yield an SWAdditive10.
        p = static_cast<SWAdditive10*>(c->GetProcessor());
    }
    TAdditive10Form* Open() { return OpenAs<TAdditive10Form>(c); }

    // The rows of the drawn period that hold the pen in column x.
    static std::vector<int> Drawn(TAdditive10Form* e, int x) {
        std::vector<int> rows;
        TBitmap& b = e->WaveformBitmap();
        // Rows are collected from the top down, so front() is the highest point of the curve in
        // that column. A column without the pen gives an empty vector.
        for (int y = 0; y < b.Height(); ++y)
            if (b.PixelRGB(x, y) == 0x008080) rows.push_back(y);
        return rows;
    }

    SWContraption* c = nullptr;
    SWAdditive10* p = nullptr;
};
}  // namespace

TEST_F(Additive10FormTest, OpensShowingTheValues) {
    p->frequency.SetValue(261.625);
    // Setting the frequency above may count as a change, so the document is marked saved before
    // opening. IsModified() below then answers for the editor alone.
    MarkSaved();
    TAdditive10Form* e = Open();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Caption(), "10Harmonics_1");
    // Dividing both sides by 10 accepts a width from 460 to 469.
    EXPECT_EQ(e->ClientWidth() / 10, 462 / 10);
    EXPECT_EQ(e->FrequencyEdit->Text(), "261.625");
    EXPECT_EQ(e->FrequencySlider->Min(), 20.0);
    EXPECT_EQ(e->FrequencySlider->Max(), 2000.0);
    EXPECT_DOUBLE_EQ(e->FrequencySlider->Value(), 261.625);
    EXPECT_DOUBLE_EQ(e->AmpSliders[0]->Value(), 1.0);
    EXPECT_DOUBLE_EQ(e->AmpSliders[1]->Value(), 0.0);
    EXPECT_EQ(e->AmpSliders[9]->Parent(), e->GroupBox1);
    EXPECT_EQ(e->AmpSliders[9]->Left(), 11 + 22 * 9);
    EXPECT_EQ(e->HarmonicLabels[9]->Caption(), "f10");
    EXPECT_EQ(e->GroupBox1->Caption(), "Harmonic Amplitudes");
    EXPECT_EQ(e->WaveformPaintBox->Width(), 117);
    EXPECT_EQ(e->WaveformPaintBox->Height(), 125);
    EXPECT_FALSE(doc->IsModified()) << "opening writes nothing back";
    EXPECT_EQ(p->frequency.GetValue(), 261.625);
}

TEST_F(Additive10FormTest, TheSlidersSetTheirPropertiesAndRedrawThePeriod) {
    TAdditive10Form* e = Open();
    // Storing makes preset 0 the current one, so the -1 expected after the drag shows that a
    // slider drops it.
    c->StorePreset(0);
    MarkSaved();
    const std::vector<int> sine = Drawn(e, 29);  // a quarter period: the peak
    ASSERT_FALSE(sine.empty());
    EXPECT_LE(sine.front(), 3);

    DragVertically(e->AmpSliders[2], 10, 100, 40);
    EXPECT_GT(p->amp[2].GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(p->amp[2].GetValue(), e->AmpSliders[2]->Value());
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    EXPECT_TRUE(doc->IsModified());
    // At a quarter period the third harmonic stands at sin(270°) = -1 against the fundamental's
    // +1, so this column shows it clearly.
    EXPECT_NE(Drawn(e, 29), sine) << "the third harmonic changed the shape";

    DragVertically(e->FrequencySlider, 20, 100, 60);
    EXPECT_GT(p->frequency.GetValue(), 100.0);
    EXPECT_EQ(e->FrequencyEdit->Text(), plat::FloatToStr(p->frequency.GetValue(), 15)) << "the edit follows";

    // All amplitudes at 0: a flat line through the middle.
    for (auto& a : p->amp) a.SetValue(0.0);
    // The amplitudes were set on the processor and not through the sliders, so the editor is told
    // to update before its bitmap is read.
    e->UpdateAllControls(true);
    // Integer division gives row 62, the middle of rows 0 to 124, and the pen may touch no other
    // row.
    for (int x : {1, 30, 60, 115}) EXPECT_EQ(Drawn(e, x), std::vector<int>{125 / 2}) << x;
}

TEST_F(Additive10FormTest, TheFrequencyTypedAsText) {
    TAdditive10Form* e = Open();
    c->StorePreset(0);
    e->FrequencyEdit->SetText("5000");
    EXPECT_EQ(e->FrequencyEdit->Font().Color(), clGrayText) << "out of range: grey, nothing else";
    // 5000 lies above the maximum of 2000, so the property keeps its default of 100.
    EXPECT_EQ(p->frequency.GetValue(), 100.0);
    e->FrequencyEdit->SetText("500");
    EXPECT_EQ(e->FrequencyEdit->Font().Color(), clWindowText);
    EXPECT_EQ(p->frequency.GetValue(), 500.0);
    EXPECT_DOUBLE_EQ(e->FrequencySlider->Value(), 500.0);
    EXPECT_EQ(c->GetCurrentPreset(), 0) << "the frequency edit keeps the current preset";

    messages.clear();
    e->FrequencyEdit->SetText("5x");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, "'5x' is not a valid floating point value");
    EXPECT_EQ(p->frequency.GetValue(), 500.0);
    e->FrequencyEdit->SetText("");
    // The one message counted here is still that of "5x".
    EXPECT_EQ(messages.shown().size(), 1u) << "an empty edit is no error";
}
