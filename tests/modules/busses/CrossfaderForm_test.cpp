// The crossfader's editor: the fader and the three knobs.
#include <gtest/gtest.h>

#include "controls/KWDWKnob.h"
#include "controls/KWDWSlider.h"
#include "modules/ModuleMakers.h"
#include "modules/busses/CrossfaderFrm.h"
#include "modules/busses/SWCrossfader.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {

// Checks that the crossfader's editor and its processor agree in both directions. The fixture
// registers the makers before it creates the contraption by type, then keeps the processor for
// direct access. Values set on the properties before the editor opens must appear in its controls,
// and a drag on the fader must come back into the property.
class CrossfaderFormTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
        c = doc->CreateContraptionByType("Crossfader");
        x = static_cast<SWCrossfader*>(c->GetProcessor());
    }
    SWContraption* c = nullptr;
    SWCrossfader* x = nullptr;
};

TEST_F(CrossfaderFormTest, BindsTheFaderTrimsAndMaster) {
    x->fade.SetValue(0.25);
    x->trimA.SetValue(0.5);
    x->trimB.SetValue(1.25);
    x->masterGain.SetValue(1.5);
    auto* e = OpenAs<TCrossfaderForm>(c);
    ASSERT_NE(e, nullptr);
    EXPECT_DOUBLE_EQ(e->Fader->Value(), 0.25);
    EXPECT_DOUBLE_EQ(e->Knob1->Value(), 0.5);
    EXPECT_DOUBLE_EQ(e->Knob2->Value(), 1.25);
    EXPECT_DOUBLE_EQ(e->MasterKnob->Value(), 1.5);
    EXPECT_EQ(e->MasterKnob->Max(), 1.5);
    EXPECT_EQ(e->Fader->Orientation(), soHorizontal);
    EXPECT_EQ(e->Fader->Left(), 96);
    EXPECT_EQ(e->Label1->ShownText(), "1 & 2");
    EXPECT_EQ(e->Label2->ShownText(), "3 & 4");

    Press(e->Fader, mbLeft, 72, 17);
    e->Fader->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 130, 17);
    Release(e->Fader, mbLeft, 130, 17);
    // Only the direction of the drag is fixed here, not a pixel-to-value scale; the next check
    // ties the property to whatever value the fader reached.
    EXPECT_GT(x->fade.GetValue(), 0.25);
    EXPECT_DOUBLE_EQ(x->fade.GetValue(), e->Fader->Value());
}

}  // namespace
