/*
 * Supplies the tests with a processor that has seven properties of differing types, a form that
 * binds controls to six of them, and a fixture that makes both available. The maker template ties
 * processor and form together; the fixture registers it in SetUp, after which Make creates a
 * contraption and Open brings up its form. Tests then change properties through Proc or work the
 * form's controls, and read the form's counters to see which handlers ran.
 */
#pragma once
// A small contraption type whose editor binds a control of every kind.
#include "controls/KWDWKnob.h"
#include "controls/KWDWSlider.h"
#include "controls/KWNumberEdit.h"
#include "controls/KWRangeSlider.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWMidiControlServer.h"
#include "core/patch/SWPropControllerTable.h"
#include "core/patch/SWPropertyController.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyUnits.h"
#include "tests/app/EditorFixture.h"

namespace edtest {

class ProbeProcessor : public MGSignalProcessor {
public:
    ProbeProcessor() : MGSignalProcessor(nullptr, 0, 1) {}

    MGDoubleProperty gain{0.5};
    MGDoubleProperty freq{440.0};
    MGIntProperty mode{1};
    MGBoolProperty enabled{true};
    // Width 600 around a centre of 600, so a test can move the centre and check that the width
    // stays.
    MGRangeProperty span{300.0f, 900.0f};
    MGDoubleProperty pan{0.5};
    MGCStringProperty text{"x"};
    MGStaticPropertyTable table;

    MGPropertyTable& GetPropertyTable() override {
        // Built once, on the first call for this type. Later calls skip the lambda, so the this it
        // captures is the first processor asked.
        static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
            c.AddProperty(table, gain, "Gain", MGGainUnits::Instance(), 0.0, 1.0, true);
            c.AddProperty(table, freq, "Freq", MGFrequencyUnits::Instance(), 20.0, 20000.0, true);
            c.AddProperty(table, mode, "Mode", MGAbstractUnits::Instance(), -3, 3, true);
            c.AddProperty(table, enabled, "Enabled", MGAbstractUnits::Instance(), 0, 1, true);
            c.AddProperty(table, span, "Span", MGFrequencyUnits::Instance(), 20.0, 20000.0, true);
            c.AddProperty(table, pan, "Pan", MGPanningUnits::Instance(), 0.0, 1.0, true);
            c.AddProperty(table, text, "Text", MGAbstractUnits::Instance(), 0, 0, true);
        });
        // The table is a member, so each processor has to be given the shared description; this
        // repeats on every call.
        table.SetClassInfo(info);
        return table;
    }
    // Does no signal work, so a property never changes from processing.
    void Process() override {}
};

// Group 1: the knob (Gain) and the slider (Freq); group 2: the check box
// (Enabled, shown inverted) and the range slider (Span). Mode has a number
// edit and a notify handler of its own; Freq also a second control.
class TProbeForm : public TContraptionForm {
public:
    TProbeForm(TComponent* owner, SWContraption* c) : TContraptionForm(owner, c) {
        SetCaption("Probe");
        SetClientWidth(300);
        SetClientHeight(160);
        // Parents the control to the form before placing it, so the bounds count from the form's
        // client area.
        auto place = [&](TControl* ctl, int l, int t, int w, int h) {
            ctl->SetParent(this);
            ctl->SetBounds(l, t, w, h);
        };
        Knob = new KWDWKnob(this);
        place(Knob, 10, 30, 35, 35);
        Slider = new KWDWSlider(this);
        place(Slider, 60, 30, 100, 20);
        ModeEdit = new KWNumberEdit(this);
        place(ModeEdit, 10, 80, 66, 21);
        FreqEdit = new KWNumberEdit(this);
        place(FreqEdit, 100, 80, 66, 21);
        Check = new TCheckBox(this);
        place(Check, 10, 110, 90, 17);
        Range = new KWRangeSlider(this);
        place(Range, 120, 110, 120, 20);
        BindKnob(Knob, "Gain", 1);
        BindSlider(Slider, "Freq", 1);
        BindNumberEdit(ModeEdit, "Mode", 0);
        BindNumberEdit(FreqEdit, "Freq", 0);
        BindCheckBox(Check, "Enabled", false, 2);
        BindRangeSlider(Range, "Span", 2);
        // Keeps each int it is called with, in order, so a test can check both how often and with
        // what it ran.
        BindNotifyEvent([this](int i) { notified.push_back(i); }, "Mode", 0);
        AddGroupHandler([this](TContraptionForm*) { ++group1; }, 1);
        AddGroupHandler([this](TContraptionForm*) { ++group2; }, 2);
        // A second handler for group 1 with its own counter, so a test can tell it from the first.
        AddGroupHandler([this](TContraptionForm*) { ++ignoredSecond; }, 1);
    }

    KWDWKnob* Knob;
    KWDWSlider* Slider;
    KWNumberEdit* ModeEdit;
    KWNumberEdit* FreqEdit;
    TCheckBox* Check;
    KWRangeSlider* Range;
    std::vector<int> notified;
    int group1 = 0, group2 = 0, ignoredSecond = 0, afterRefresh = 0;

protected:
    void AfterRefresh() override { ++afterRefresh; }
};

using ProbeMaker = SWContraptionMakerTemplate<ProbeProcessor, TProbeForm>;

// The cast is unchecked: pass only contraptions made by ProbeMaker.
inline ProbeProcessor& Proc(SWContraption* c) { return *static_cast<ProbeProcessor*>(c->GetProcessor()); }

// Preset 6 holds a gain of 0.125 while the probe plays 0.9 with no preset
// chosen, and program changes on channel 3 choose its presets.
inline void ProgramChangeSetUp(SWContraption* c) {
    ProbeProcessor& p = Proc(c);
    p.gain.SetValue(0.125);
    // The preset takes the gain as it is now, so this must stand between the two SetValue calls.
    c->StorePreset(6);
    p.gain.SetValue(0.9);
    c->ClearCurrentPreset();
    // A failed ASSERT returns from this helper only; the calling test runs on.
    ASSERT_TRUE(c->GetControllerTable()->GetPresetController().GetPrimaryClient()->SetSource(
        SWMidiControlClient::TypeProgram, 3, 0));
}

// The fixture with the probe type registered.
class ProbeFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        // Must come before Make, which asks for the type by the name given to maker.
        SWContraptionFactory::Instance().RegisterMaker(maker);
    }
    SWContraption* Make() { return doc->CreateContraptionByType("Probe"); }
    TProbeForm* Open(SWContraption* c) { return OpenAs<TProbeForm>(c); }

    ProbeMaker maker{"Probe", "Effects", 4711, false};
};

}  // namespace edtest
