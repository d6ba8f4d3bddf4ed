// The bit crusher's editor: three sliders over the properties' ranges.
#include <gtest/gtest.h>

#include "controls/KWDWSlider.h"
#include "modules/ModuleMakers.h"
#include "modules/digigrunge/DigiGrungeFrm.h"
#include "modules/digigrunge/SWDigiGrunge.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {

class DigiGrungeFormTest : public EditorFixture {
protected:
    // The makers are registered before the contraption is made by its type name, and the unchecked
    // cast relies on that name giving this processor.
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
        c = doc->CreateContraptionByType("DigiGrunge");
        g = static_cast<SWDigiGrunge*>(c->GetProcessor());
    }
    SWContraption* c = nullptr;
    SWDigiGrunge* g = nullptr;
};

TEST_F(DigiGrungeFormTest, TheSlidersSpanThePropertiesRanges) {
    // Both values are set before the editor opens, so the checks below show that opening reads
    // them from the properties.
    g->bitDepth.SetValue(8.0);
    g->decimation.SetValue(10.0);
    auto* e = OpenAs<TDigiGrunge>(c);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->BitDepthSlider->Min(), 1.0);
    EXPECT_EQ(e->BitDepthSlider->Max(), 24.0) << "the binding's range, not the resource's";
    EXPECT_DOUBLE_EQ(e->BitDepthSlider->Value(), 8.0);
    EXPECT_EQ(e->InputGainSlider->Max(), 2.0);
    EXPECT_DOUBLE_EQ(e->InputGainSlider->Value(), 1.0);
    EXPECT_EQ(e->DecimationSlider->Scale(), scLogarithmic);
    // On the logarithmic scale the position is log(10) / log(100) = 0.5; a linear one would put 10
    // near 0.09.
    EXPECT_NEAR(e->DecimationSlider->Position(), 0.5, 1e-9) << "10 halfway between 1 and 100";
    EXPECT_EQ(e->AmpQuant->Caption(), "Bit Depth:");

    Press(e->BitDepthSlider, mbLeft, 0, 10);
    e->BitDepthSlider->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 60, 10);
    Release(e->BitDepthSlider, mbLeft, 60, 10);
    EXPECT_DOUBLE_EQ(g->bitDepth.GetValue(), e->BitDepthSlider->Value());
    // Without this check the comparison above would also pass if the drag had moved neither the
    // slider nor the property.
    EXPECT_NE(g->bitDepth.GetValue(), 8.0);
}

}  // namespace
