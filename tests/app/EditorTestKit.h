#pragma once
// A small contraption type with an editor that binds a control of every
// kind, a document, and a properties pane of its own to open editors in.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

#include "app/ContraptionForm.h"
#include "app/PropertiesPaneHost.h"
#include "controls/KWDWKnob.h"
#include "controls/KWDWSlider.h"
#include "controls/KWNumberEdit.h"
#include "controls/KWRangeSlider.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "core/patch/TContraptionFormState.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyUnits.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Menus.h"
#include "platform/forms/ScrollBox.h"
#include "platform/seams/clipboard.h"
#include "platform/seams/help.h"
#include "platform/seams/messages.h"
#include "tests/core/patch/PatchTestKit.h"
#include "tests/platform/forms/TestWindows.h"

namespace edtest {

class ProbeProcessor : public MGSignalProcessor {
public:
    ProbeProcessor() : MGSignalProcessor(nullptr, 0, 1) {}

    MGDoubleProperty gain{0.5};
    MGDoubleProperty freq{440.0};
    MGIntProperty mode{1};
    MGBoolProperty enabled{true};
    MGRangeProperty span{300.0f, 900.0f};
    MGDoubleProperty pan{0.5};
    MGCStringProperty text{"x"};
    MGStaticPropertyTable table;

    MGPropertyTable& GetPropertyTable() override {
        static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
            c.AddProperty(table, gain, "Gain", MGGainUnits::Instance(), 0.0, 1.0, true);
            c.AddProperty(table, freq, "Freq", MGFrequencyUnits::Instance(), 20.0, 20000.0, true);
            c.AddProperty(table, mode, "Mode", MGAbstractUnits::Instance(), -3, 3, true);
            c.AddProperty(table, enabled, "Enabled", MGAbstractUnits::Instance(), 0, 1, true);
            c.AddProperty(table, span, "Span", MGFrequencyUnits::Instance(), 20.0, 20000.0, true);
            c.AddProperty(table, pan, "Pan", MGPanningUnits::Instance(), 0.0, 1.0, true);
            c.AddProperty(table, text, "Text", MGAbstractUnits::Instance(), 0, 0, true);
        });
        table.SetClassInfo(info);
        return table;
    }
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
        BindNotifyEvent([this](int i) { notified.push_back(i); }, "Mode", 0);
        AddGroupHandler([this](TContraptionForm*) { ++group1; }, 1);
        AddGroupHandler([this](TContraptionForm*) { ++group2; }, 2);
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

inline ProbeProcessor& Proc(SWContraption* c) { return *static_cast<ProbeProcessor*>(c->GetProcessor()); }

// The document, the seams in memory, and a window whose scroll box is the
// properties pane (10-pixel scroll steps, as the main window's).
class EditorFixture : public ::testing::Test {
protected:
    void SetUp() override {
        doc = SWDocument::CreateInstance(dialogs, nullptr);
        SWContraptionFactory::Instance().RegisterMaker(maker);
        window = testwin::MakeActiveForm(700, 500);
        pane = new TScrollBox(window);
        pane->SetParent(window);
        pane->SetBorderStyle(bsNone);
        pane->SetBounds(0, 0, 600, 400);
        pane->HorzScrollBar().SetIncrement(10);
        pane->VertScrollBar().SetIncrement(10);
        host = std::make_unique<SWPropertiesPaneHost>(*pane);
        plat::InstallEditorHost(host.get());
    }
    void TearDown() override {
        delete doc;  // ends the contraptions and their editors
        plat::InstallEditorHost(nullptr);
        delete window;
        QApplication::processEvents();
    }

    SWContraption* Make() { return doc->CreateContraptionByType("Probe"); }
    // Opens the contraption's editor in the pane.
    TProbeForm* Open(SWContraption* c) {
        c->ShowForm();
        return static_cast<TProbeForm*>(dynamic_cast<TContraptionForm*>(c->GetFormState().GetForm()));
    }
    // The document has no unsaved change now.
    void MarkSaved() {
        dialogs.saveNames.push_back(tmp.Path("saved.swh"));
        ASSERT_TRUE(doc->SaveAs());
        ASSERT_FALSE(doc->IsModified());
    }

    ProbeMaker maker{"Probe", "Effects", 4711, false};
    patchtest::FakeDialogs dialogs;
    plat::MemoryClipboard clipboard;
    plat::ScopedClipboard useClipboard{clipboard};
    plat::RecordingHelp help;
    plat::ScopedHelp useHelp{help};
    plat::ScriptedMessages messages;
    plat::ScopedMessages useMessages{messages};
    SWDocument* doc = nullptr;
    TForm* window = nullptr;
    TScrollBox* pane = nullptr;
    std::unique_ptr<SWPropertiesPaneHost> host;
    testkit::TempDir tmp;
};

// Mouse on a control, in its client coordinates.
inline void Press(TControl* c, TMouseButton b, int x, int y) {
    c->SimulateMouse(QEvent::MouseButtonPress, b, 0, x, y);
}
inline void Release(TControl* c, TMouseButton b, int x, int y) {
    c->SimulateMouse(QEvent::MouseButtonRelease, b, 0, x, y);
}
inline void ClickOn(TControl* c, TMouseButton b = mbLeft, int x = 3, int y = 3) {
    Press(c, b, x, y);
    Release(c, b, x, y);
}
inline void DragVertically(TControl* c, int x, int fromY, int toY) {
    Press(c, mbLeft, x, fromY);
    c->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, x, toY);
    Release(c, mbLeft, x, toY);
}

// Runs `act` once the modal loop that the next call starts is running.
inline void WhenModal(std::function<void()> act) { QTimer::singleShot(0, std::move(act)); }

}  // namespace edtest
