// The value hint beside a held knob or slider, the parameter popup that a
// right press arms, and the Set Value dialog.
#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include <stdexcept>

#include "app/SWValueHint.h"
#include "tests/app/ProbeEditor.h"

using namespace edtest;

namespace {
class ParameterPopupTest : public ProbeFixture {
protected:
    void TearDown() override {
        TContraptionForm::SetupModulation = nullptr;
        TContraptionForm::QuickMapMidi = nullptr;
        ProbeFixture::TearDown();
    }
};
}  // namespace

TEST_F(ParameterPopupTest, HintPlacementAndLines) {
    SWValueHintWindow hint(nullptr);
    const int sw = Screen().Width(), sh = Screen().Height();
    struct Case {
        const char* what;
        TRect control;
        int wantLeft, wantTop;  // -1: as computed below
    };
    hint.ShowAt({100, 100, 135, 135}, "x", 40);
    const int w = 46, h = hint.LineHeight() + 4;
    EXPECT_EQ(hint.Width(), w);
    EXPECT_EQ(hint.Height(), h);
    Case cases[] = {
        {"beside", {100, 100, 135, 135}, 135, 100},
        {"right edge: on the left, 6 pixels away", {sw - 40, 100, sw - 5, 135}, sw - 40 - w - 6, 100},
        {"bottom edge: raised", {100, sh - 5, 135, sh + 30}, 135, sh - h},
        {"never off the screen", {-10, -200, sw - 2, -150}, 0, 0},
    };
    for (auto& k : cases) {
        hint.ShowAt(k.control, "x", 40);
        EXPECT_EQ(hint.Left(), k.wantLeft) << k.what;
        EXPECT_EQ(hint.Top(), k.wantTop) << k.what;
        EXPECT_TRUE(hint.Showing());
    }
    // Lines end at CR (the LF after it is dropped); two at most, 49
    // characters each; SetText neither moves nor sizes.
    hint.ShowAt({100, 100, 135, 135}, "880.00 Hz\r\n220.00 Hz", 60);
    EXPECT_EQ(hint.LineCount(), 2);
    EXPECT_EQ(hint.Line(0), "880.00 Hz");
    EXPECT_EQ(hint.Line(1), "220.00 Hz");
    EXPECT_EQ(hint.Height(), 2 * hint.LineHeight() + 4);
    const std::string longLine(80, 'z');
    hint.SetText(longLine + "\rb\rc");
    EXPECT_EQ(hint.Line(0), std::string(49, 'z'));
    EXPECT_EQ(hint.Line(1), "b");
    EXPECT_EQ(hint.LineCount(), 2);
    EXPECT_EQ(hint.Left(), 135);
    EXPECT_EQ(hint.Height(), 2 * hint.LineHeight() + 4);
    hint.HideHint();
    EXPECT_FALSE(hint.Showing());
}

// Held down, a knob shows its value in display units and follows the drag;
// a range slider shows the high value above the low one.
TEST_F(ParameterPopupTest, HintFollowsAHeldKnob) {
    SWContraption* c = Make();
    TProbeForm* e = Open(c);
    SWValueHintWindow& hint = e->ValueHint();
    Press(e->Knob, mbLeft, 17, 20);
    ASSERT_TRUE(hint.Showing());
    EXPECT_EQ(hint.Line(0), MGGainUnits::Instance().Format(0.5));
    EXPECT_EQ(hint.Width(), e->MeasureValueText("+999.99 dB") + 6) << "as wide as the widest value";
    TPoint knobOnScreen = e->Knob->ClientToScreen({0, 0});
    EXPECT_EQ(hint.Left(), knobOnScreen.x + e->Knob->Width());
    e->Knob->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 17, 5);
    EXPECT_EQ(hint.Line(0), MGGainUnits::Instance().Format(Proc(c).gain.GetValue()));
    Release(e->Knob, mbLeft, 17, 5);
    EXPECT_FALSE(hint.Showing());

    Press(e->Range, mbLeft, 5, 5);
    EXPECT_EQ(hint.LineCount(), 2);
    EXPECT_EQ(hint.Line(0), "900.00 Hz");
    EXPECT_EQ(hint.Line(1), "300.00 Hz");
    Release(e->Range, mbLeft, 5, 5);
    EXPECT_FALSE(hint.Showing());
}

// A right press on a knob, slider or range slider offers "Set Value...", one
// on a number edit or check box does not; the other items act on the
// pressed control's property.
TEST_F(ParameterPopupTest, RightPressArmsThePopup) {
    SWContraption* c = Make();
    TProbeForm* e = Open(c);
    std::vector<std::string> asked;
    TContraptionForm::SetupModulation = [&](SWContraption& k, int i) {
        EXPECT_EQ(&k, c);
        asked.push_back("modulation " + std::to_string(i));
    };
    TContraptionForm::QuickMapMidi = [&](SWContraption&, int i, const MGPropertyInfo& info) {
        asked.push_back("quick-map " + std::to_string(i) + " " + info.name);
    };
    struct {
        TControl* control;
        bool setValue;
    } cases[] = {{e->Knob, true}, {e->ModeEdit, false}, {e->Slider, true}, {e->Check, false}, {e->Range, true}};
    for (auto& k : cases) {
        bool offered = !k.setValue;
        PopupChoose(k.control, "", &offered);
        EXPECT_EQ(offered, k.setValue) << k.control->metaObject()->className();
    }
    PopupChoose(e->Slider, "Setup Modulation...");
    PopupChoose(e->Check, "Quick-map MIDI Controller...");
    PopupChoose(e->Knob, "Quick-map Automation");  // disabled: nothing
    EXPECT_EQ(asked, (std::vector<std::string>{"modulation 1", "quick-map 3 Enabled"}));
    EXPECT_FALSE(e->PropPopupQuickmapAutomation->Enabled());

    // Without the dialogs installed the items do nothing.
    TContraptionForm::SetupModulation = nullptr;
    PopupChoose(e->Knob, "Setup Modulation...");
    EXPECT_EQ(asked.size(), 2u);
}

// The editor's own popup for a property no control shows: Set Value keeps
// the enabled state the last binding gave it.
TEST_F(ParameterPopupTest, PopupForAPropertyWithoutControl) {
    SWContraption* c = Make();
    TProbeForm* e = Open(c);
    MarkSaved();
    PopupChoose(e->Knob, "");  // enables "Set Value..."
    plat::ScopedMenuPresenter choose([&](TPopupMenu&, int x, int y) {
        EXPECT_EQ(x, 300);
        EXPECT_EQ(y, 200);
        return e->PropPopupSetValue;
    });
    AnswerSetValue("50", "", true);
    e->ShowPropertyPopup(300, 200, "Pan");
    EXPECT_EQ(TSetValueForm::Instance().TotalRangeLabel->Caption(), "-100% (left) - 100% (right)");
    EXPECT_DOUBLE_EQ(Proc(c).pan.GetValue(), 0.75);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_THROW(e->ShowPropertyPopup(0, 0, "Nothing"), std::logic_error);
}

// Typed as a user types it: the maximum, one Tab, the minimum, OK.
TEST_F(ParameterPopupTest, SetValueTakesTheMinimumTypedAfterOneTab) {
    SWContraption* c = Make();
    TProbeForm* e = Open(c);
    WhenModal([] {
        TSetValueForm& f = TSetValueForm::Instance();
        QWidget* maximum = QApplication::focusWidget();  // where the dialog puts the focus
        QTest::keyClick(maximum, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(maximum, "5000");
        QTest::keyClick(maximum, Qt::Key_Tab);
        QTest::keyClicks(QApplication::focusWidget(), "400");
        ClickOn(f.OKButton);
    });
    PopupChoose(e->Range, "Set Value...");
    EXPECT_EQ(Proc(c).span.GetHigh(), 5000.0f);
    EXPECT_EQ(Proc(c).span.GetLow(), 400.0f);
}

// Set Value on a range: the values in display units, put in order; Cancel
// leaves the property alone.
TEST_F(ParameterPopupTest, SetValueOnARange) {
    SWContraption* c = Make();
    TProbeForm* e = Open(c);
    c->StorePreset(0);
    e->UpdateAllControls(true);
    int g2 = e->group2;
    AnswerSetValue("300", "900", true);  // maximum 300, minimum 900
    PopupChoose(e->Range, "Set Value...");
    TSetValueForm& f = TSetValueForm::Instance();
    EXPECT_EQ(f.PrimaryValueLabel->Caption(), "Maximum Value:");
    EXPECT_EQ(f.SecondaryValueLabel->Caption(), "Minimum Value:");
    EXPECT_EQ(f.SecondaryUnitsLabel->Caption(), "Hz");
    EXPECT_EQ(f.TotalRangeLabel->Caption(), "20.00 Hz - 20000.00 Hz");
    EXPECT_EQ(Proc(c).span.GetLow(), 300.0f);
    EXPECT_EQ(Proc(c).span.GetHigh(), 900.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(e->Range->Value0()), 300.0f);
    EXPECT_EQ(e->group2 - g2, 1) << "the control's group hears of it";
    EXPECT_EQ(c->GetCurrentPreset(), 0);

    AnswerSetValue("5000", "4000", false);
    PopupChoose(e->Range, "Set Value...");
    EXPECT_EQ(Proc(c).span.GetHigh(), 900.0f);
    // A property with nothing to type (text) does not open the dialog.
    EXPECT_EQ(f.Execute(*c, c->GetProcessor()->GetPropertyTable().GetInfo(6), Proc(c).text), mrCancel);
}
