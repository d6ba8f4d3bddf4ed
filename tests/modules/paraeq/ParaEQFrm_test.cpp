// The equalisers' editor, opened in a properties pane: ten knobs on the ten properties.
#include <gtest/gtest.h>

#include "controls/KWDWKnob.h"
#include "modules/ModuleMakers.h"
#include "modules/paraeq/ParaEQFrm.h"
#include "modules/paraeq/SWMonoParametric.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {
class ParaEQFormTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
    }
};
}  // namespace

TEST_F(ParaEQFormTest, BothTypesShowTheirBandsOnTheKnobs) {
    for (const char* type : {"MParaEQ", "SParaEQ"}) {
        SWContraption* c = doc->CreateContraptionByType(type);
        auto* eq = static_cast<SWMonoParametric*>(c->GetProcessor());
        eq->bp1Gain.SetValue(12.0);
        eq->hsCutoffFrequency.SetValue(3000.0);
        TParaEQForm* e = OpenAs<TParaEQForm>(c);
        ASSERT_NE(e, nullptr) << type;
        EXPECT_EQ(e->ClientWidth() / 10, 182 / 10);
        EXPECT_EQ(e->Label1->Caption(), "Hi:");
        EXPECT_EQ(e->Label7->Caption(), "Mid1:");
        EXPECT_EQ(e->Label14->Caption(), "Mid2:");
        EXPECT_EQ(e->Label10->Caption(), "Low:");
        EXPECT_EQ(e->bp2GainKnob->Left(), 146);
        EXPECT_EQ(e->bp2GainKnob->Top(), 105);
        EXPECT_EQ(e->hsCFKnob->Scale(), ksLogarithmic);
        EXPECT_EQ(e->hsGainKnob->Scale(), ksLinear);
        // Bound: the table's ranges, the values shown.
        EXPECT_EQ(e->hsCFKnob->Min(), 3000.0);
        EXPECT_EQ(e->hsCFKnob->Max(), 18000.0);
        EXPECT_DOUBLE_EQ(e->hsCFKnob->Value(), 3000.0);
        EXPECT_DOUBLE_EQ(e->bp1GainKnob->Value(), 12.0);
        EXPECT_EQ(e->lsCFKnob->Min(), 20.0);
        // The 20 Hz bandwidth lies below the knob's range: the knob shows its minimum and
        // the equaliser keeps running 20 Hz wide.
        EXPECT_DOUBLE_EQ(e->bp1BWKnob->Value(), 85.0);
        EXPECT_EQ(eq->bp1Bandwidth.GetValue(), 20.0);

        c->StorePreset(0);
        DragVertically(e->lsGainKnob, 17, 30, 5);
        EXPECT_GT(eq->lsGain.GetValue(), 0.0);
        EXPECT_DOUBLE_EQ(eq->lsGain.GetValue(), e->lsGainKnob->Value());
        EXPECT_EQ(c->GetCurrentPreset(), -1) << "a hand on a knob leaves the preset";
    }
}
