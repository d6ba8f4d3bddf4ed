// The test generator driven from the MIDI input: its volume knob quick-mapped
// to a controller, whose messages then set the level it plays at.
#include <gtest/gtest.h>

#include "controls/KWDWKnob.h"
#include "modules/ModuleMakers.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "modules/testgen/TestGenFrm.h"
#include "tests/app/MidiDialogKit.h"
#include "tests/modules/ModuleRig.h"

using namespace miditest;

namespace {
class TestGenMidiTest : public MidiDialogFixture {};
}  // namespace

TEST_F(TestGenMidiTest, TheLearntControllerSetsTheLevel) {
    RegisterModuleMakers();
    SWContraption* c = doc->CreateContraptionByType("TestGen");
    auto& g = *static_cast<SWTestSignalGenerator*>(c->GetProcessor());
    g.amplitude.SetValue(0.0);
    TTestGenForm* e = OpenAs<TTestGenForm>(c);
    InModal(quickMap, [&] {
        EXPECT_EQ(quickMap->ParameterNameLabel->Caption(), c->GetName() + ".Amplitude");
        Send(0xB0, 7, 0);
        EXPECT_EQ(Deliver(), 1);
    });
    PopupChoose(e->VolumeKnob, "Quick-map MIDI Controller...");
    EXPECT_EQ(Source(Controller(c, 0)->GetPrimaryClient()), "240 0 7");

    Send(0xB0, 39, 0);
    Send(0xB0, 7, 64);
    const double level = 8192.0 / 16383.0;
    EXPECT_DOUBLE_EQ(g.amplitude.GetValue(), level);
    testkit::Rig rig(g);
    rig.Render(40);  // past the level's smoothing
    EXPECT_NEAR(testkit::Peak(rig.Out(), rig.Out().size() - MGBlockSize), level, 0.005);
    TContraptionForm::FlushAllEditors();
    EXPECT_DOUBLE_EQ(e->VolumeKnob->Value(), level) << "the knob follows";
}
