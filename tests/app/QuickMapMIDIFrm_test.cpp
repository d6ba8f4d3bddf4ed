// The Quick-Map MIDI Controller dialog: it learns the next source the user
// moves and closes, a range's width after a pause; by hand it stays open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <vector>

#include "controls/KWNumberEdit.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Labels.h"
#include "platform/forms/QtServices.h"
#include "tests/app/MidiDialogKit.h"

using namespace miditest;

namespace {
class QuickMapTest : public MidiDialogFixture {
protected:
    const MGPropertyInfo& Info(SWContraption* c, int index) {
        return c->GetProcessor()->GetPropertyTable().GetInfo(index);
    }
};

struct Message {
    std::uint8_t status, data1, data2;
};
}  // namespace

// From the knob's popup the dialog learns at once: the first message names
// the source (a controller of a pair as the pair), the dialog closes, and the
// parameter follows that source.
TEST_F(QuickMapTest, TheFirstSourceMovedIsLearntAndTheDialogCloses) {
    SWContraption* c = Make();
    TProbeForm* e = Open(c);
    SWMidiControlClient* client = Controller(c, kGain)->GetPrimaryClient();
    const double top7 = 16256.0 / 16383.0;
    struct Case {
        const char* what;
        Message learn;
        std::string source, kind;
        std::vector<Message> moves;
        double gain;
    } cases[] = {
        {"controller 7 on channel 3: a pair", {0xB2, 7, 100}, "240 2 7", "14 bit Control Change",
         {{0xB2, 39, 127}, {0xB2, 7, 127}}, 1.0},
        {"controller 39: the pair's second", {0xB2, 39, 5}, "240 2 7", "14 bit Control Change",
         {{0xB2, 7, 0}, {0xB2, 39, 0}}, 0.0},
        {"controller 74: no pair", {0xB0, 74, 1}, "176 0 74", "7 bit Control Change", {{0xB0, 74, 127}}, top7},
        {"program change on channel 16", {0xCF, 3, 0}, "192 15 0", "Program Change", {{0xCF, 127, 0}}, top7},
        {"channel pressure", {0xD1, 9, 0}, "208 1 0", "Channel Pressure", {{0xD1, 0, 0}}, 0.0},
        {"pitch bend", {0xE5, 0, 64}, "224 5 0", "Pitch Bend", {{0xE5, 127, 127}}, 1.0},
    };
    bool first = true;
    for (const Case& k : cases) {
        client->SetSource(0, 0, 0);
        Proc(c).gain.SetValue(0.5);
        MarkSaved();
        bool closedItself = false;
        InModal(quickMap, [&] {
            TQuickMapMIDIForm& f = *quickMap;
            EXPECT_TRUE(f.Automatic()) << k.what;
            EXPECT_TRUE(f.PrimaryQuickMapButton->Down());
            EXPECT_EQ(LearnWindow(), f.Handle());
            if (first) {
                EXPECT_EQ(f.Caption(), "Quick-Map MIDI Controller");
                EXPECT_EQ(f.BorderIcons(), 0u);
                EXPECT_EQ(f.ParameterNameLabel->Caption(), c->GetName() + ".Gain");
                EXPECT_EQ(f.GroupBox1->Caption(), "MIDI Control Source");
                EXPECT_EQ(f.ClientHeight(), TQuickMapMIDIForm::kShortHeight);
                for (TControl* s : std::initializer_list<TControl*>{
                         f.GroupBox2, f.SecondaryControllerComboBox, f.SecondaryChannelComboBox,
                         f.SecondaryControlNumberEdit, f.SecondaryQuickMapButton})
                    EXPECT_FALSE(s->Enabled()) << s->Name() << ": no second source";
                EXPECT_EQ(f.Button1->Caption(), "OK");
                EXPECT_EQ(f.Button2->Caption(), "Cancel");
                Send(0xB0, 98, 1);
                EXPECT_EQ(Deliver(), 0) << "controller 98 is not a source";
                EXPECT_TRUE(f.PrimaryQuickMapButton->Down());
            }
            Send(k.learn.status, k.learn.data1, k.learn.data2);
            EXPECT_EQ(Deliver(), 1);
            closedItself = f.ModalResult() == mrOk;
        });
        PopupChoose(e->Knob, "Quick-map MIDI Controller...");
        EXPECT_TRUE(closedItself) << k.what;
        EXPECT_FALSE(quickMap->Visible());
        EXPECT_EQ(Source(client), k.source) << k.what;
        EXPECT_EQ(quickMap->PrimaryControllerComboBox->Text(), k.kind) << k.what;
        EXPECT_TRUE(doc->IsModified()) << k.what;
        for (const Message& m : k.moves) Send(m.status, m.data1, m.data2);
        EXPECT_DOUBLE_EQ(Proc(c).gain.GetValue(), k.gain) << k.what;
        if (first) {
            TContraptionForm::FlushAllEditors();
            EXPECT_DOUBLE_EQ(e->Knob->Value(), k.gain) << "the knob follows";
        }
        first = false;
    }
}

// The program's own posting: the notice from the MIDI driver's thread
// reaches the open dialog through its modal loop, and the dialog closes.
TEST_F(QuickMapTest, TheNoticeReachesTheOpenDialogThroughItsEventLoop) {
    plat::QtPosting qtPosting;
    plat::ScopedPosting useQt{qtPosting};
    SWContraption* c = Make();
    WhenModal([&] { Send(0xB2, 74, 1); });
    // Should the notice never come, the dialog is not left open.
    QTimer::singleShot(5000, quickMap, [&] {
        if (quickMap->Modal()) quickMap->SetModalResult(mrCancel);
    });
    quickMap->Execute(*c, kGain, Info(c, kGain));
    EXPECT_EQ(quickMap->ModalResult(), mrOk);
    EXPECT_EQ(Source(Controller(c, kGain)->GetPrimaryClient()), "176 2 74");
    EXPECT_EQ(LearnWindow(), 0u);
}

// A range: the centre's source, a 300 ms pause, then the width's source; a
// centre control still moving after the pause is not taken for the width.
TEST_F(QuickMapTest, ARangeLearnsItsCentreThenItsWidthAfterAPause) {
    SWContraption* c = Make();
    TProbeForm* e = Open(c);
    SWPropertyController* span = Controller(c, kSpan);
    bool done = false;
    WhenModal([&] {
        TQuickMapMIDIForm& f = *quickMap;
        EXPECT_EQ(f.ClientHeight(), TQuickMapMIDIForm::kFullHeight);
        EXPECT_EQ(f.GroupBox1->Caption(), "MIDI Control Source ( Center Value )");
        EXPECT_EQ(f.GroupBox2->Caption(), "MIDI Control Source ( Width )");
        EXPECT_TRUE(f.SecondaryQuickMapButton->Enabled());
        Send(0xB0, 20, 10);
        EXPECT_EQ(Deliver(), 1);
        EXPECT_EQ(Source(span->GetPrimaryClient()), "240 0 20");
        EXPECT_FALSE(f.PrimaryQuickMapButton->Down());
        EXPECT_TRUE(f.QuickMapDelay->Enabled());
        EXPECT_EQ(f.QuickMapDelay->Interval(), 300u);
        Send(0xB0, 21, 10);
        EXPECT_EQ(Deliver(), 0) << "nothing is learnt during the pause";
        QTimer::singleShot(450, [&] {
            EXPECT_FALSE(f.QuickMapDelay->Enabled());
            EXPECT_TRUE(f.SecondaryQuickMapButton->Down());
            EXPECT_EQ(LearnWindow(), f.Handle());
            Send(0xB0, 52, 11);  // the centre's pair, still turning
            EXPECT_EQ(Deliver(), 1);
            EXPECT_EQ(Source(span->GetSecondaryClient()), "0 0 0");
            EXPECT_EQ(LearnWindow(), f.Handle()) << "still learning the width";
            EXPECT_EQ(f.ModalResult(), mrNone);
            Send(0xB0, 21, 12);
            EXPECT_EQ(Deliver(), 1);
            EXPECT_EQ(Source(span->GetSecondaryClient()), "240 0 21");
            done = f.ModalResult() == mrOk;
            if (f.ModalResult() == mrNone) f.SetModalResult(mrCancel);
        });
    });
    PopupChoose(e->Range, "Quick-map MIDI Controller...");
    EXPECT_TRUE(done) << "closed once the width was learnt";
    // The two controls now move the range.
    Send(0xB0, 52, 0);
    Send(0xB0, 20, 64);
    const double centre = 8192.0 / 16383.0 * 19980.0 + 20.0;
    EXPECT_NEAR(Proc(c).span.GetHigh() - Proc(c).span.GetLow(), 600.0, 0.01);
    EXPECT_NEAR(Proc(c).span.GetLow(), centre - 300.0, 0.01);
    Send(0xB0, 53, 0);
    Send(0xB0, 21, 0);
    EXPECT_NEAR(Proc(c).span.GetHigh() - Proc(c).span.GetLow(), 20.0, 0.01);
}

// A change by hand leaves the automatic sequence: the source learnt later
// does not close the dialog, and Cancel undoes nothing.
TEST_F(QuickMapTest, AChangeByHandKeepsTheDialogOpenAndNothingIsUndone) {
    SWContraption* c = Make();
    SWMidiControlClient* client = Controller(c, kFreq)->GetPrimaryClient();
    InModal(quickMap, [&] {
        TQuickMapMIDIForm& f = *quickMap;
        EXPECT_TRUE(f.Automatic());
        Pick(f.PrimaryControllerComboBox, 1);
        EXPECT_FALSE(f.Automatic());
        EXPECT_TRUE(f.PrimaryQuickMapButton->Down()) << "still learning";
        Pick(f.PrimaryChannelComboBox, 2);
        f.PrimaryControlNumberEdit->Edit().SetText("90");
        EXPECT_EQ(Source(client), "176 2 90");
        Pick(f.PrimaryControllerComboBox, 2);
        EXPECT_EQ(Source(client), "240 2 0") << "90 - 32 is no pair either";
        EXPECT_EQ(f.PrimaryControlNumberEdit->Max(), 31);
        Send(0xB0, 74, 0);
        EXPECT_EQ(Deliver(), 1);
        EXPECT_EQ(Source(client), "176 0 74");
        EXPECT_EQ(f.PrimaryControlNumberEdit->Value(), 74);
        EXPECT_EQ(f.ModalResult(), mrNone) << "the dialog stays";
        ClickOn(f.PrimaryQuickMapButton);
        EXPECT_EQ(LearnWindow(), f.Handle()) << "learning again by hand";
        ClickOn(f.PrimaryQuickMapButton);
        EXPECT_EQ(LearnWindow(), 0u);
        ClickOn(f.Button2);
    });
    quickMap->Execute(*c, kFreq, Info(c, kFreq));
    EXPECT_EQ(quickMap->ModalResult(), mrCancel);
    EXPECT_EQ(Source(client), "176 0 74") << "Cancel undoes nothing";
    Send(0xB0, 74, 127);
    EXPECT_DOUBLE_EQ(Proc(c).freq.GetValue(), 20.0 + 16256.0 / 16383.0 * 19980.0);
}

// Without MIDI controllers the dialog does not learn but sources can be set
// by hand; a parameter MIDI cannot move opens nothing.
TEST_F(QuickMapTest, WithoutMidiControllersSourcesAreSetByHand) {
    SWContraption* c = Make();
    SetMidiControllers(false);
    InModal(quickMap, [&] {
        TQuickMapMIDIForm& f = *quickMap;
        EXPECT_FALSE(f.PrimaryQuickMapButton->Enabled());
        EXPECT_FALSE(f.PrimaryQuickMapButton->Down());
        EXPECT_FALSE(f.Automatic());
        EXPECT_EQ(LearnWindow(), 0u);
        Pick(f.PrimaryControllerComboBox, 5);
        EXPECT_FALSE(f.PrimaryControlNumberEdit->Enabled());
        EXPECT_TRUE(f.PrimaryChannelComboBox->Enabled());
        ClickOn(f.Button1);
    });
    quickMap->Execute(*c, kMode, Info(c, kMode));
    EXPECT_EQ(quickMap->ModalResult(), mrOk);
    EXPECT_EQ(Source(Controller(c, kMode)->GetPrimaryClient()), "224 0 0");

    bool shown = false;
    QTimer::singleShot(0, quickMap, [&] {
        if (!quickMap->Modal()) return;
        shown = true;
        quickMap->SetModalResult(mrCancel);
    });
    quickMap->Execute(*c, kText, Info(c, kText));
    QApplication::processEvents();
    EXPECT_FALSE(shown);
    EXPECT_EQ(Controller(c, kText), nullptr);
}

// Closing while learning ends the learn, in the pause too; a notice already
// on its way reaches nothing, nor one whose dialog is gone.
TEST_F(QuickMapTest, ClosingEndsTheLearnAndALateNoticeChangesNothing) {
    SWContraption* c = Make();
    InModal(quickMap, [&] {
        Send(0xB0, 80, 1);  // posted, not yet handed over
        ClickOn(quickMap->Button2);
    });
    quickMap->Execute(*c, kGain, Info(c, kGain));
    EXPECT_EQ(LearnWindow(), 0u);
    EXPECT_EQ(Deliver(), 1);
    EXPECT_EQ(Source(Controller(c, kGain)->GetPrimaryClient()), "0 0 0");
    Send(0xB0, 80, 1);
    EXPECT_EQ(Deliver(), 0);

    InModal(quickMap, [&] {
        Send(0xB0, 80, 1);
        EXPECT_EQ(Deliver(), 1);
        EXPECT_TRUE(quickMap->QuickMapDelay->Enabled());
        ClickOn(quickMap->Button1);
    });
    quickMap->Execute(*c, kSpan, Info(c, kSpan));
    EXPECT_FALSE(quickMap->QuickMapDelay->Enabled()) << "the pause ends with the dialog";
    EXPECT_EQ(Source(Controller(c, kSpan)->GetPrimaryClient()), "176 0 80");
    EXPECT_EQ(Source(Controller(c, kSpan)->GetSecondaryClient()), "0 0 0");
    EXPECT_EQ(LearnWindow(), 0u);

    // A dialog that goes while it learns (the program ending) takes its
    // request with it; its notice finds no window.
    quickMap->Show();
    ASSERT_EQ(LearnWindow(), quickMap->Handle());
    Send(0xB0, 81, 1);
    delete quickMap;
    quickMap = nullptr;
    EXPECT_EQ(LearnWindow(), 0u);
    EXPECT_EQ(Deliver(), 0);
    Send(0xB0, 81, 1);
    EXPECT_TRUE(posting.TakePosted().empty());
}
