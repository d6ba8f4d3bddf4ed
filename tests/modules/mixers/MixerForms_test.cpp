// The mixer editors of every width: a column per channel, built when the editor opens, each
// knob bound to its channel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/KWDWKnob.h"
#include "modules/ModuleMakers.h"
#include "modules/common/SWWidths.h"
#include "modules/mixers/MonoMixerFrm.h"
#include "modules/mixers/PanPotMixerFrm.h"
#include "modules/mixers/StereoMixerFrm.h"
#include "platform/forms/Labels.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {

class MixerFormTest : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
    }
    template <class Form>
    Form* Open(const std::string& type) {
        // Replaces c, which Property reads, so property names refer to the mixer opened last. A
        // type that cannot be created gives nullptr and opens no editor.
        c = doc->CreateContraptionByType(type);
        return c ? OpenAs<Form>(c) : nullptr;
    }
    MGDoubleProperty& Property(const std::string& name) {
        // Cast to a reference: a property of another type throws std::bad_cast instead of yielding
        // a null pointer.
        return dynamic_cast<MGDoubleProperty&>(c->GetProcessor()->GetPropertyTable().FindProperty(name));
    }
    // The captions of the form's labels that stand in the channel row (at Label1's top).
    static std::vector<std::string> ChannelLabels(TContraptionForm* e, const TLabel* first) {
        // first goes in at the front whatever its place in Controls; the other captions keep the
        // order of Controls, which therefore has to run from left to right. Labels left of first
        // are passed over.
        std::vector<std::string> captions;
        for (int i = 0; i < e->ControlCount(); ++i)
            if (auto* l = dynamic_cast<TLabel*>(e->Controls(i)); l && l->Top() == first->Top() && l != first &&
                                                                  l->Left() >= first->Left())
                captions.push_back(l->ShownText());
        captions.insert(captions.begin(), first->ShownText());
        return captions;
    }
    // Every knob in its place, 45 pixels apart, and bound to its channel.
    void ExpectColumns(const std::vector<KWDWKnob*>& knobs, int left, const char* prefix) {
        for (size_t n = 0; n < knobs.size(); ++n) {
            EXPECT_EQ(knobs[n]->Left(), left + 45 * int(n)) << prefix << n;
            EXPECT_EQ(knobs[n]->Width(), 35);
            // Each channel gets a value of its own, 0.25, 0.375, 0.5 and 0.625 for four knobs, so
            // a knob bound to its neighbour's property would show the wrong one.
            MGDoubleProperty& p = Property(prefix + std::to_string(n));
            p.SetValue(0.25 + 0.5 * double(n) / double(knobs.size()));
        }
        // The knobs are compared after one refresh that follows the last write, so each has to
        // pick its own value out of the full set.
        static_cast<TContraptionForm*>(knobs[0]->Owner())->UpdateAllControls(true);
        for (size_t n = 0; n < knobs.size(); ++n)
            EXPECT_DOUBLE_EQ(knobs[n]->Value(), Property(prefix + std::to_string(n)).GetValue()) << prefix << n;
    }
    SWContraption* c = nullptr;
};

// Rounds up to a multiple of ten and leaves multiples as they are: 195 gives 200 and 150 stays
// 150. Integer division makes this hold for v from 0 up.
int SnappedUp(int v) { return (v + 9) / 10 * 10; }

TEST_F(MixerFormTest, MonoEditorsHaveAKnobAndANumberPerChannel) {
    for (int n : kSWWidths) {
        SCOPED_TRACE(n);
        auto* e = Open<TMonoMixerForm>("M" + std::to_string(n) + "Mixer");
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->GainKnobs.size(), size_t(n));
        EXPECT_EQ(e->GainKnobs[0], e->Knob1);
        ExpectColumns(e->GainKnobs, 60, "Gain_");
        std::vector<std::string> numbers;
        for (int k = 1; k <= n; ++k) numbers.push_back(std::to_string(k));
        EXPECT_EQ(ChannelLabels(e, e->Label1), numbers);
        EXPECT_EQ(e->Label2->Caption(), "M");
        EXPECT_EQ(e->Width(), SnappedUp(e->GainKnobs.back()->Left() + 45));
        // Puts the knob somewhere else first, so the 0.75 below must have come from the property
        // through the refresh.
        e->MasterKnob->SetValue(0.0);
        Property("MasterGain").SetValue(0.75);
        e->UpdateAllControls(true);
        EXPECT_DOUBLE_EQ(e->MasterKnob->Value(), 0.75);
    }
    // The widest: twelve knobs, 600 pixels.
    auto* e = Open<TMonoMixerForm>("M12Mixer");
    // The last knob stands at 60 + 11 * 45 = 555, and 45 more is 600, already a multiple of ten.
    EXPECT_EQ(e->Width(), 600);
}

TEST_F(MixerFormTest, StereoEditorsNameEachChannelByItsInlets) {
    for (int n : kSWWidths) {
        SCOPED_TRACE(n);
        auto* e = Open<TStereoMixerForm>("S" + std::to_string(n) + "Mixer");
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->GainKnobs.size(), size_t(n));
        ExpectColumns(e->GainKnobs, 55, "Gain_");
        const std::vector<std::string> labels = ChannelLabels(e, e->Label1);
        ASSERT_EQ(labels.size(), size_t(n));
        // Inlets are counted from 1, two to a channel, so the twelfth channel reads 23 & 24.
        EXPECT_EQ(labels.back(), std::to_string(2 * n - 1) + " & " + std::to_string(2 * n));
        EXPECT_EQ(e->Width(), SnappedUp(e->GainKnobs.back()->Left() + 45));
    }
    auto* e = Open<TStereoMixerForm>("S3Mixer");
    EXPECT_EQ(ChannelLabels(e, e->Label1), (std::vector<std::string>{"1 & 2", "3 & 4", "5 & 6"}));
    EXPECT_EQ(e->Label2->Caption(), "Master");
}

TEST_F(MixerFormTest, PanPotEditorsPutEachChannelsPanAboveItsGain) {
    for (int n : kSWWidths) {
        SCOPED_TRACE(n);
        auto* e = Open<TPanPotMixerForm>("P" + std::to_string(n) + "Mixer");
        ASSERT_NE(e, nullptr);
        ASSERT_EQ(e->PanKnobs.size(), size_t(n));
        ASSERT_EQ(e->GainKnobs.size(), size_t(n));
        ExpectColumns(e->PanKnobs, 75, "Pan_");
        ExpectColumns(e->GainKnobs, 75, "Gain_");
        EXPECT_EQ(e->PanKnobs.back()->Top(), 25);
        EXPECT_EQ(e->GainKnobs.back()->Top(), 65);
        EXPECT_EQ(ChannelLabels(e, e->Label1).back(), std::to_string(n));
        EXPECT_EQ(e->Width(), SnappedUp(e->GainKnobs.back()->Left() + 45));
    }
}

TEST_F(MixerFormTest, TurningAChannelKnobSetsItsGainAndClearsTheCurrentPreset) {
    auto* e = Open<TMonoMixerForm>("M4Mixer");
    // A stored preset becomes the current one; without it the -1 at the end would prove nothing.
    c->StorePreset(0);
    ASSERT_EQ(c->GetCurrentPreset(), 0);
    DragVertically(e->GainKnobs[3], 17, 30, 10);
    EXPECT_GT(Property("Gain_3").GetValue(), 0.0);
    EXPECT_DOUBLE_EQ(Property("Gain_3").GetValue(), e->GainKnobs[3]->Value());
    // Gains start at 0, so a neighbour still at 0 shows that the drag did not spill over to it.
    EXPECT_EQ(Property("Gain_2").GetValue(), 0.0);
    EXPECT_EQ(c->GetCurrentPreset(), -1);
}

}  // namespace
