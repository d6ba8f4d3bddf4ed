// The gains' editor, and the inverter, which has none.
#include <gtest/gtest.h>

#include "controls/KWDWKnob.h"
#include "modules/ModuleMakers.h"
#include "modules/gains/GainsFrm.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {

class GainFormTest : public EditorFixture {
protected:
    void SetUp() override {
        // The base sets up first. The makers must be registered before a test creates a module by
        // its type name.
        EditorFixture::SetUp();
        RegisterModuleMakers();
    }
};

TEST_F(GainFormTest, EveryGainShowsItsOneKnob) {
    for (const char* type : {"MGain", "SGain", "QGain", "OGain"}) {
        SWContraption* c = doc->CreateContraptionByType(type);
        // A cast to a reference throws if the property has another type, so a wrong type fails the
        // test here instead of giving a null pointer.
        auto& gain = dynamic_cast<MGDoubleProperty&>(c->GetProcessor()->GetPropertyTable().FindProperty("Gain"));
        gain.SetValue(0.625);
        auto* e = OpenAs<TGainForm>(c);
        ASSERT_NE(e, nullptr) << type;
        EXPECT_DOUBLE_EQ(e->GainKnob->Value(), 0.625) << type;
        EXPECT_EQ(e->Label2->Caption(), "Gain:");
        // Dragging down, from y 10 to y 30, lowers the value.
        DragVertically(e->GainKnob, 17, 10, 30);
        EXPECT_LT(gain.GetValue(), 0.625) << type;
        EXPECT_DOUBLE_EQ(gain.GetValue(), e->GainKnob->Value()) << type;
    }
}

TEST_F(GainFormTest, TheInverterOpensNoEditor) {
    SWContraption* c = doc->CreateContraptionByType("Invert");
    ASSERT_NE(c, nullptr);
    // Asking for the form must be harmless and leave the form state empty.
    c->ShowForm();
    EXPECT_EQ(c->GetFormState().GetForm(), nullptr);
}

}  // namespace
