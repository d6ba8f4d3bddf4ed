// The editor framework and its bindings, on an editor that binds a control
// of every kind, opened in a properties pane of the test's own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>

#include <atomic>
#include <stdexcept>
#include <thread>

#include "app/SWValueHint.h"
#include "controls/KWFlatButton.h"
#include "core/patch/SWMidiControlServer.h"
#include "core/patch/SWPropControllerTable.h"
#include "core/patch/SWPropertyController.h"
#include "platform/forms/Labels.h"
#include "tests/app/ProbeEditor.h"

using namespace edtest;

namespace {
class ContraptionFormTest : public ProbeFixture {};

// Takes every changed bit, as the processor's next block would.
void TakeAll(ProbeProcessor& p) {
    MGPropertyTable& t = p.GetPropertyTable();
    for (int i = 0; i < t.GetCount(); ++i) t.GetProperty(i).TakeChanged();
}
bool AnyChanged(ProbeProcessor& p) {
    MGPropertyTable& t = p.GetPropertyTable();
    for (int i = 0; i < t.GetCount(); ++i)
        if (t.GetProperty(i).IsChanged()) return true;
    return false;
}
}  // namespace

// Opening an editor shows every value, calls each group's handler once and
// AfterRefresh, shows the current preset, and writes nothing back: the
// preset stays current and the document unmodified.
TEST_F(ContraptionFormTest, OpeningShowsTheValuesAndChangesNothing) {
    SWContraption* c = Make();
    ProbeProcessor& p = Proc(c);
    p.gain.SetValue(0.25);
    p.freq.SetValue(1000.0);
    p.mode.SetValue(-2);
    p.enabled.SetValue(true);
    p.span.SetValue(400.0f, 800.0f);
    c->StorePreset(2);
    c->GetFormState().SetEditorPosition(40, 60);
    MarkSaved();
    TakeAll(p);

    TProbeForm* e = Open(c);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->Parent(), pane);
    EXPECT_TRUE(e->Visible());
    EXPECT_EQ(e->FormLabel->Caption(), c->GetName());
    EXPECT_EQ(e->Left(), 60);
    EXPECT_EQ(e->Top(), 40);
    EXPECT_DOUBLE_EQ(e->Knob->Value(), 0.25);
    EXPECT_DOUBLE_EQ(e->Slider->Value(), 1000.0);
    EXPECT_DOUBLE_EQ(e->FreqEdit->Value(), 1000.0);
    EXPECT_DOUBLE_EQ(e->ModeEdit->Value(), -2.0);
    EXPECT_FALSE(e->Check->Checked()) << "sense false: true shows unchecked";
    EXPECT_FLOAT_EQ(static_cast<float>(e->Range->Value0()), 400.0f);
    EXPECT_FLOAT_EQ(static_cast<float>(e->Range->Value1()), 800.0f);
    EXPECT_EQ(e->notified, (std::vector<int>{2}));
    EXPECT_EQ(e->group1, 1);
    EXPECT_EQ(e->group2, 1);
    EXPECT_EQ(e->ignoredSecond, 0) << "the first handler of an id stays";
    EXPECT_EQ(e->afterRefresh, 1);
    EXPECT_EQ(e->PresetButton->Caption(), "3");
    EXPECT_EQ(c->GetCurrentPreset(), 2);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(AnyChanged(p)) << "a refresh writes no value back";
    // The header as every editor inherits it.
    EXPECT_EQ(e->HeaderPanel->Height(), 17);
    EXPECT_EQ(e->HeaderControlsPanel->Width(), 56);
    EXPECT_EQ(e->CloseButton->Caption(), "r");
    EXPECT_EQ(e->FindComponent("_SWPresetButton"), e->PresetButton);
    EXPECT_EQ(e->Knob->PopupMenu(), e->ParameterPopupMenu);
}

// Each control's user change reaches its property, calls its group's
// handler and clears the current preset (which marks the document).
TEST_F(ContraptionFormTest, UserChangesWriteThePropertyAndClearThePreset) {
    SWContraption* c = Make();
    ProbeProcessor& p = Proc(c);
    TProbeForm* e = Open(c);
    struct Case {
        const char* what;
        std::function<void()> act;
        std::function<bool()> written;
        int group1, group2;
    };
    std::vector<Case> cases = {
        {"knob drag", [&] { DragVertically(e->Knob, 17, 20, 5); }, [&] { return p.gain.GetValue() > 0.5; }, 1, 0},
        {"int edit 2.9", [&] { e->ModeEdit->Edit().SetText("2.9"); }, [&] { return p.mode.GetValue() == 2; }, 0, 0},
        {"int edit -2.9", [&] { e->ModeEdit->Edit().SetText("-2.9"); }, [&] { return p.mode.GetValue() == -2; }, 0, 0},
        {"double edit", [&] { e->FreqEdit->Edit().SetText("1234.5"); }, [&] { return p.freq.GetValue() == 1234.5; },
         0, 0},
        {"check box", [&] { ClickOn(e->Check); }, [&] { return !p.enabled.GetValue(); }, 0, 1},
        {"range slider", [&] { e->Range->OnChange(e->Range, 500.0, 700.0); },
         [&] { return p.span.GetLow() == 500.0f && p.span.GetHigh() == 700.0f; }, 0, 1},
    };
    for (auto& k : cases) {
        SCOPED_TRACE(k.what);
        c->StorePreset(4);
        MarkSaved();
        TakeAll(p);
        int g1 = e->group1, g2 = e->group2;
        k.act();
        EXPECT_TRUE(k.written());
        EXPECT_TRUE(AnyChanged(p)) << "the processor hears of it";
        EXPECT_EQ(e->group1 - g1, k.group1);
        EXPECT_EQ(e->group2 - g2, k.group2);
        EXPECT_EQ(c->GetCurrentPreset(), -1);
        EXPECT_EQ(e->PresetButton->Caption(), "--");
        EXPECT_TRUE(doc->IsModified());
    }
}

// MIDI changes only mark controls; the flush shows them and calls each
// group's handler once, however many of its properties changed.
TEST_F(ContraptionFormTest, DeferredChangesAreShownAtTheFlush) {
    SWContraption* c = Make();
    ProbeProcessor& p = Proc(c);
    TProbeForm* e = Open(c);
    c->StorePreset(0);
    MarkSaved();
    int g1 = e->group1, g2 = e->group2, after = e->afterRefresh;

    p.gain.SetValue(0.75);
    c->NotifyPropertyChanged(p.gain, false);
    p.freq.SetValue(2000.0);
    c->NotifyPropertyChanged(p.freq, false);
    c->NotifyPropertyChanged(p.freq, false);
    c->NotifyPropertyChanged(p.pan, false);  // bound to nothing
    EXPECT_DOUBLE_EQ(e->Knob->Value(), 0.5) << "nothing shown before the flush";
    TContraptionForm::FlushAllEditors();
    EXPECT_DOUBLE_EQ(e->Knob->Value(), 0.75);
    EXPECT_DOUBLE_EQ(e->Slider->Value(), 2000.0);
    EXPECT_DOUBLE_EQ(e->FreqEdit->Value(), 2000.0) << "every control of the property";
    EXPECT_EQ(e->group1 - g1, 1);
    EXPECT_EQ(e->group2 - g2, 0);
    EXPECT_EQ(e->afterRefresh, after + 1) << "once, for what no binding shows";
    TContraptionForm::FlushAllEditors();
    EXPECT_EQ(e->group1 - g1, 1) << "nothing pending any more";
    EXPECT_EQ(e->afterRefresh, after + 1);

    // A full refresh asked for later shows everything, AfterRefresh included.
    p.span.SetValue(100.0f, 200.0f);
    e->UpdateAllControls(false);
    EXPECT_FLOAT_EQ(static_cast<float>(e->Range->Value0()), 300.0f);
    TContraptionForm::FlushAllEditors();
    EXPECT_FLOAT_EQ(static_cast<float>(e->Range->Value0()), 100.0f);
    EXPECT_EQ(e->group1 - g1, 2);
    EXPECT_EQ(e->group2 - g2, 1);
    EXPECT_EQ(e->afterRefresh, after + 2);

    // At once: the control and its group.
    p.enabled.SetValue(false);
    e->PropertyChanged(p.enabled, true);
    EXPECT_TRUE(e->Check->Checked());
    EXPECT_EQ(e->group2 - g2, 2);

    EXPECT_EQ(c->GetCurrentPreset(), 0) << "no refresh clears the preset";
    EXPECT_FALSE(doc->IsModified());
}

// A program change recalls the preset on the next tick and the open editor
// shows it, its preset button too.
TEST_F(ContraptionFormTest, ProgramChangeRefreshesTheEditorAndItsPresetButton) {
    SWContraption* c = Make();
    ASSERT_NO_FATAL_FAILURE(ProgramChangeSetUp(c));
    TProbeForm* e = Open(c);
    EXPECT_EQ(e->PresetButton->Caption(), "--");
    DispatchMidiMessage(0xC3, 6, 0);
    TContraptionForm::FlushAllEditors();
    EXPECT_EQ(c->GetCurrentPreset(), 6);
    EXPECT_DOUBLE_EQ(e->Knob->Value(), 0.125);
    EXPECT_EQ(e->PresetButton->Caption(), "7");
}

// Places and sizes snap to the 10-pixel grid of the pane's content, whatever
// the scroll position.
TEST_F(ContraptionFormTest, BoundsSnapToTheGridOfTheContent) {
    SWContraption* c = Make();
    TProbeForm* e = Open(c);
    auto* far = new TPanel(window);  // far right: the pane can scroll
    far->SetParent(pane);
    far->SetBounds(2000, 0, 10, 10);
    struct Case {
        int scroll, left, wantLeft;
    } cases[] = {{0, -25, 0}, {0, 37, 30}, {13, 37, 37}, {13, -40, -13}, {20, 37, 30}};
    for (auto k : cases) {
        SCOPED_TRACE(testing::Message() << "scroll " << k.scroll << " left " << k.left);
        pane->HorzScrollBar().SetPosition(k.scroll);
        ASSERT_EQ(pane->HorzScrollBar().Position(), k.scroll);
        e->SetBounds(k.left, 20, e->Width(), e->Height());
        EXPECT_EQ(e->Left(), k.wantLeft);
        int top, left;
        e->GetPosition(top, left);
        EXPECT_EQ(left % 10, 0) << "on the grid of the content";
        EXPECT_EQ(top, 20);
        // Moving back to the same place is no change (snapping is idempotent).
        e->SetBounds(e->Left(), e->Top(), e->Width(), e->Height());
        EXPECT_EQ(e->Left(), k.wantLeft);
    }
    e->SetBounds(e->Left(), e->Top(), 126, 77);
    EXPECT_EQ(e->Width(), 130);
    EXPECT_EQ(e->Height(), 80);
    e->SetBounds(e->Left(), e->Top(), 130, 80);
    EXPECT_EQ(e->Width(), 130);

    // Restoring places the editor exactly, off the grid, without a mark.
    pane->HorzScrollBar().SetPosition(0);
    MarkSaved();
    c->GetFormState().SetEditorPosition(47, 35);
    e->RestoreFormPosition();
    EXPECT_EQ(e->Left(), 35);
    EXPECT_EQ(e->Top(), 47);
    EXPECT_FALSE(doc->IsModified());
    e->SetBounds(e->Left() + 10, e->Top(), e->Width(), e->Height());
    EXPECT_TRUE(doc->IsModified()) << "a move by hand is an edit";
}

// Dragging the header moves the editor in whole grid steps and keeps the rest.
TEST_F(ContraptionFormTest, HeaderDragMovesInGridSteps) {
    SWContraption* c = Make();
    c->GetFormState().SetEditorPosition(100, 100);
    TProbeForm* e = Open(c);
    TPanel* header = e->HeaderPanel;
    // The mouse's path on the screen, given in the header's coordinates of
    // the moment (the header moves under it).
    auto move = [&](TControl* on, int x, int y) {
        on->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, x - (e->Left() - 100), y - (e->Top() - 100));
    };
    Press(header, mbLeft, 50, 5);
    move(header, 57, 5);
    EXPECT_EQ(e->Left(), 100) << "7 pixels move nothing";
    move(header, 62, 5);
    EXPECT_EQ(e->Left(), 110) << "12 pixels: one step, 2 left over";
    move(header, 70, 5);
    EXPECT_EQ(e->Left(), 120) << "the 2 left over and 8 more make the next step";
    move(header, 70, -13);
    EXPECT_EQ(e->Top(), 90) << "upwards too";
    Release(header, mbLeft, 70, -13);
    move(header, 200, 200);
    EXPECT_EQ(e->Left(), 120) << "no drag without the button held on the header";

    // The caption label is part of the header.
    Press(e->FormLabel, mbLeft, 5, 5);
    e->FormLabel->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, 25, 5);
    EXPECT_EQ(e->Left(), 140);
    Release(e->FormLabel, mbLeft, 25, 5);
    EXPECT_TRUE(doc->IsModified());

    // The display may report a move in the header's place of before the last
    // step (the editor's window moves on the display in its own time): the
    // mouse counts where it is on the screen.
    Press(header, mbLeft, 10, 5);
    const QPointF pressed = header->mapToGlobal(QPointF(10, 5));
    auto reported = [&](double headerX, double screenDx) {
        QMouseEvent ev(QEvent::MouseMove, QPointF(headerX, 5), pressed + QPointF(screenDx, 0), Qt::NoButton,
                       Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(header, &ev);
    };
    reported(22, 12);
    EXPECT_EQ(e->Left(), 150);
    reported(25, 15);  // in the header's place before that step
    EXPECT_EQ(e->Left(), 150) << "3 more pixels on the screen make no step";
    reported(20, 20);
    EXPECT_EQ(e->Left(), 160);
    Release(header, mbLeft, 20, 5);
}

// The close button frees the editor; the layout record forgets it and keeps
// its place.
TEST_F(ContraptionFormTest, CloseFreesTheEditorAndKeepsItsPlace) {
    SWContraption* c = Make();
    TProbeForm* e = Open(c);
    e->SetBounds(70, 30, e->Width(), e->Height());
    MarkSaved();
    std::size_t open = TContraptionForm::Editors().size();
    QPointer<QWidget> alive(e);
    ClickOn(e->CloseButton);
    EXPECT_EQ(c->GetFormState().GetForm(), nullptr);
    EXPECT_EQ(c->GetFormState().GetEditorLeft(), 70);
    EXPECT_EQ(c->GetFormState().GetEditorTop(), 30);
    EXPECT_TRUE(doc->IsModified());
    QApplication::processEvents();
    EXPECT_FALSE(alive);
    EXPECT_EQ(TContraptionForm::Editors().size(), open - 1);
    // A deferred notice for the closed editor goes nowhere.
    c->NotifyPropertyChanged(Proc(c).gain, false);
    TContraptionForm::FlushAllEditors();

    // Open again: the stored place.
    TProbeForm* again = Open(c);
    EXPECT_EQ(again->Left(), 70);
    EXPECT_EQ(again->Top(), 30);
    // The help button shows the type's topic.
    ClickOn(again->HelpButton);
    EXPECT_EQ(help.requests(), (std::vector<int>{4711}));
}

// A press anywhere on an editor raises it above the others.
TEST_F(ContraptionFormTest, APressRaisesTheEditor) {
    TProbeForm* a = Open(Make());
    TProbeForm* b = Open(Make());
    ASSERT_EQ(pane->Controls(pane->ControlCount() - 1), b);
    ClickOn(a->Check);
    EXPECT_EQ(pane->Controls(pane->ControlCount() - 1), a);
}

// Binding mistakes are the editor's programming errors and say what they are.
TEST_F(ContraptionFormTest, BindingMistakesAreReported) {
    SWContraption* c = Make();
    struct Bad : TContraptionForm {
        Bad(SWContraption* c, int which) : TContraptionForm(nullptr, c) {
            auto* knob = new KWDWKnob(this);
            auto* box = new TCheckBox(this);
            if (which == 0) BindKnob(knob, "Nothing", 0);
            if (which == 1) BindKnob(knob, "Mode", 0);
            if (which == 2) BindCheckBox(box, "Gain", true, 0);
            if (which == 3) BindNumberEdit(new KWNumberEdit(this), "Span", 0);
            if (which == 4) BindKnobAt(knob, 99, 0);
        }
    };
    for (int which = 0; which < 5; ++which) {
        SCOPED_TRACE(which);
        try {
            Bad b(c, which);
            ADD_FAILURE() << "no error";
        } catch (const std::logic_error& x) {
            EXPECT_NE(std::string(x.what()).find("Probe"), std::string::npos) << x.what();
        }
    }
    {
        TContraptionForm orphan(nullptr);
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].caption, "Bug Report Time!");
        EXPECT_EQ(messages.shown()[0].text, "A contraption form has been created without an associated contraption.");
    }
}

// A MIDI thread keeps changing a property while the editor is opened,
// flushed, closed by hand and opened again: every notice reaches an editor
// that is whole, and the last value is what the editor shows.
TEST_F(ContraptionFormTest, MidiNoticesWhileEditorsComeAndGo) {
    SWContraption* c = Make();
    ProbeProcessor& p = Proc(c);
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    std::thread midi([&] {
        long n = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            p.gain.SetValue(double(n % 100) / 100.0);
            c->NotifyPropertyChanged(p.gain, false);
            sent.store(++n, std::memory_order_relaxed);
        }
    });
    for (int round = 0; round < 30; ++round) {
        TProbeForm* e = Open(c);
        ASSERT_NE(e, nullptr);
        const long from = sent.load();
        while (sent.load() < from + 50) std::this_thread::yield();
        TContraptionForm::FlushAllEditors();
        ClickOn(e->CloseButton);
        QApplication::processEvents();  // the closed editor goes
    }
    stop = true;
    midi.join();
    TProbeForm* e = Open(c);
    c->NotifyPropertyChanged(p.gain, false);
    TContraptionForm::FlushAllEditors();
    EXPECT_DOUBLE_EQ(e->Knob->Value(), p.gain.GetValue());
}

// Showing the pane again refreshes the editor but leaves it where the user
// put it (only the first showing takes the stored place).
TEST_F(ContraptionFormTest, ShownAgainTheEditorStaysWhereItIs) {
    SWContraption* c = Make();
    c->GetFormState().SetEditorPosition(20, 20);
    TProbeForm* e = Open(c);
    e->SetBounds(120, 60, e->Width(), e->Height());
    int after = e->afterRefresh;
    Proc(c).gain.SetValue(0.3);
    pane->Hide();
    pane->Show();
    EXPECT_EQ(e->Left(), 120);
    EXPECT_EQ(e->Top(), 60);
    EXPECT_EQ(e->afterRefresh, after + 1);
    EXPECT_DOUBLE_EQ(e->Knob->Value(), 0.3);
}
