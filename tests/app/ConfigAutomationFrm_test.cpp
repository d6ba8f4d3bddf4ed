// The Parameter Modulation dialog: the tree of the document's parameters,
// sources set by hand and learnt from the MIDI input, and what the document
// keeps of them.
#include <gtest/gtest.h>

#include <sstream>

#include "controls/KWNumberEdit.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Labels.h"
#include "platform/forms/PageControl.h"
#include "tests/app/MainWindowKit.h"
#include "tests/app/MidiDialogKit.h"

using namespace miditest;
using testwin::ClickNode;

namespace {
class ConfigAutomationTest : public MidiDialogFixture {};

// Joins the captions of the direct child nodes in tree order, so one comparison checks both which
// parameters are listed and the positions that the tests later use with Item.
std::string Children(TTreeNode* n) {
    std::string s;
    for (int i = 0; i < n->Count(); ++i) s += (i ? ", " : "") + n->Item(i)->Text();
    return s;
}
}  // namespace

// Opened from a control's popup: every contraption with "Preset Number" and
// the parameters MIDI can move (not the text), the control's parameter
// selected; contraption nodes cannot be selected.
TEST_F(ConfigAutomationTest, TheTreeListsEveryContraptionsModulatableParameters) {
    SWContraption* first = Make();
    SWContraption* second = Make();
    TProbeForm* e = Open(second);
    // Clears the modified state left by making the contraptions, so that the later checks see only
    // what the dialog does to the document.
    MarkSaved();
    // Hands over the steps to run while the dialog is up. They must be set before the popup
    // command further down, because the code after that command runs only once the dialog has
    // closed.
    InModal(modulation, [&] {
        TConfigAutomationForm& f = *modulation;
        EXPECT_EQ(f.Caption(), "Parameter Modulation");
        EXPECT_EQ(f.ClientWidth(), 535);
        EXPECT_EQ(f.ClientHeight(), 400);
        TTreeView* t = f.TreeView1;
        ASSERT_EQ(t->RootCount(), 2);
        EXPECT_EQ(t->Root(0)->Text(), first->GetName());
        EXPECT_EQ(t->Root(1)->Text(), second->GetName());
        EXPECT_EQ(Children(t->Root(0)), "Preset Number, Gain, Freq, Mode, Enabled, Span, Pan");
        EXPECT_FALSE(t->Root(0)->Expanded());
        EXPECT_TRUE(t->Root(1)->Expanded());
        // Preset Number takes position 0, so Span, the fifth of the parameters proper, is item 5.
        TTreeNode* span = t->Root(1)->Item(5);
        EXPECT_EQ(t->Selected(), span);
        EXPECT_EQ(f.ParameterNameLabel->Caption(), second->GetName() + ".Span");
        const MGPropertyUnits& hz = MGFrequencyUnits::Instance();
        EXPECT_EQ(f.TotalRangeLabel->Caption(), hz.Format(20.0) + " - " + hz.Format(20000.0));
        EXPECT_EQ(f.GroupBox1->Caption(), "MIDI Control Source ( Center Value ) ");
        EXPECT_EQ(f.GroupBox2->Caption(), "MIDI Control Source ( Width ) ");
        EXPECT_TRUE(f.GroupBox2->Visible());
        // The pictures work in two pairs: a parameter shows 4 without a source and 5 with one, and
        // its contraption shows 0 or 1 in the same way.
        EXPECT_EQ(span->ImageIndex(), 4) << "no source yet";
        EXPECT_EQ(t->Root(1)->ImageIndex(), 0);
        EXPECT_EQ(f.StatesImageList->Count(), 8);

        ClickNode(t, t->Root(0));
        EXPECT_EQ(t->Selected(), span) << "a contraption node is not selected";
        // Gain has a single value and no width, so the first group loses its "( Center Value )"
        // suffix and the second group is hidden. Its controls must be disabled as well, not merely
        // out of sight.
        ClickNode(t, t->Root(1)->Item(1));
        EXPECT_EQ(f.ParameterNameLabel->Caption(), second->GetName() + ".Gain");
        EXPECT_EQ(f.GroupBox1->Caption(), "MIDI Control Source");
        EXPECT_FALSE(f.GroupBox2->Visible());
        EXPECT_FALSE(f.SecondaryControllerComboBox->Enabled()) << "no second source to reach";
        EXPECT_FALSE(f.SecondaryQuickMapButton->Enabled());
        EXPECT_EQ(f.CurrentController(), Controller(second, kGain));
        // The preset number is not one of the contraption's numbered parameters: its controller
        // comes from the controller table directly, and its range is 1 to 20.
        ClickNode(t, t->Root(1)->Item(0));
        EXPECT_EQ(f.TotalRangeLabel->Caption(), "1 - 20");
        EXPECT_EQ(f.CurrentController(), &second->GetControllerTable()->GetPresetController());

        EXPECT_EQ(f.TabSheet1->Caption(), "Sources");
        EXPECT_EQ(f.Range->Caption(), "MIDI Range");
        EXPECT_EQ(f.Panel1->Caption(), "Coming Soon...");
        EXPECT_EQ(f.Panel1->Parent(), f.Range);
        ClickOn(f.HelpButton);
        EXPECT_EQ(help.requests(), std::vector<int>{2001});
        EXPECT_FALSE(doc->IsModified()) << "looking changes nothing";
        ClickOn(f.OKButton);
    });
    // The popup belongs to the control for Span, which is why the steps above find Span selected.
    // The call returns after the OK click.
    PopupChoose(e->Range, "Setup Modulation...");
    EXPECT_FALSE(modulation->Visible());
    EXPECT_EQ(modulation->ModalResult(), mrOk);
    // Nothing was edited and the document was still unmodified just before the OK click, so the
    // change comes from closing alone.
    EXPECT_TRUE(doc->IsModified()) << "Close marks the document";
    // Once closed, the dialog holds no controller, so it keeps no pointer to one that the document
    // might delete.
    EXPECT_EQ(modulation->CurrentController(), nullptr);
}

// From the Control menu: nothing selected, every source control disabled;
// with no contraption the tree is empty.
TEST_F(ConfigAutomationTest, OpenedWithoutAContraptionNothingIsSelected) {
    // The empty document has to come first, because the contraption made in the second round stays
    // in the document.
    for (bool any : {false, true}) {
        if (any) Make();
        InModal(modulation, [&] {
            TConfigAutomationForm& f = *modulation;
            EXPECT_EQ(f.TreeView1->RootCount(), any ? 1 : 0);
            EXPECT_EQ(f.TreeView1->Selected(), nullptr);
            EXPECT_EQ(f.ParameterNameLabel->Caption(), "");
            EXPECT_EQ(f.TotalRangeLabel->Caption(), "");
            for (TControl* c : std::initializer_list<TControl*>{
                     f.GroupBox1, f.PrimaryControllerComboBox, f.PrimaryControllerLabel, f.PrimaryChannelComboBox,
                     f.PrimaryChannelLabel, f.PrimaryControlNumberEdit, f.PrimaryControlNumberLabel,
                     f.PrimaryQuickMapButton})
                EXPECT_FALSE(c->Enabled()) << c->Name();
            EXPECT_FALSE(f.GroupBox2->Visible());
            ClickOn(f.OKButton);
        });
        // A null contraption with index -1 stands for no parameter. Both rounds must still open
        // the dialog and return mrOk.
        EXPECT_EQ(modulation->Execute(nullptr, -1), mrOk);
    }
}

// Sources set by hand go into the controller at once: the property follows
// the MIDI input, the pictures follow the source, and the kind's number rule
// holds when the kind changes.
TEST_F(ConfigAutomationTest, EditsByHandTakeEffectAtOnce) {
    SWContraption* c = Make();
    MarkSaved();
    InModal(modulation, [&] {
        TConfigAutomationForm& f = *modulation;
        SWMidiControlClient* client = Controller(c, kFreq)->GetPrimaryClient();
        // The dialog is opened below with kFreq, so the selected node is the one for Freq.
        TTreeNode* freq = f.TreeView1->Selected();
        ASSERT_NE(freq, nullptr);
        EXPECT_FALSE(f.PrimaryChannelComboBox->Enabled()) << "no source: no channel";
        Pick(f.PrimaryControllerComboBox, 1);
        // Source gives kind, channel and number. Picking the 7-bit controller yields 176, the
        // control change status 0xB0, with channel and number starting at 0.
        EXPECT_EQ(Source(client), "176 0 0");
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(freq->ImageIndex(), 5);
        EXPECT_EQ(freq->Parent()->ImageIndex(), 1);
        // The item index is the channel counted from 0, so item 4 answers to status byte 0xB4.
        Pick(f.PrimaryChannelComboBox, 4);
        f.PrimaryControlNumberEdit->Edit().SetText("74");
        EXPECT_EQ(Source(client), "176 4 74");
        EXPECT_EQ(f.PrimaryControlNumberEdit->Max(), 97);

        Send(0xB4, 74, 127);
        // A 7-bit value is scaled as the upper half of a 14-bit one: 127 * 128 = 16256 of 16383.
        // The frequency therefore ends near 19845 and not at 20000.
        EXPECT_DOUBLE_EQ(Proc(c).freq.GetValue(), 20.0 + 16256.0 / 16383.0 * 19980.0);
        Send(0xB4, 74, 0);
        EXPECT_DOUBLE_EQ(Proc(c).freq.GetValue(), 20.0);
        // The value is already at its minimum, so a message wrongly accepted from channel 5 would
        // show as a jump towards the top.
        Send(0xB5, 74, 127);
        EXPECT_DOUBLE_EQ(Proc(c).freq.GetValue(), 20.0) << "another channel";

        // Each row starts from a 7-bit controller and then changes the kind. Pairs use numbers 0
        // to 31 with their low parts at 32 to 63, so 42 becomes 42 - 32 = 10, while 74 belongs to
        // no pair and becomes 0. Kinds without a number get 0 and a disabled number box. The
        // channel stays 4 throughout, even for no source.
        struct Case {
            const char* what;
            int number;  // before, with a 7-bit controller
            int kind;    // the item picked
            std::string source;
            bool numberEnabled, channelEnabled;
            int image;
        } cases[] = {
            {"7 bit 42 to a pair: 10", 42, 2, "240 4 10", true, true, 5},
            {"7 bit 74 to a pair: 0", 74, 2, "240 4 0", true, true, 5},
            {"to program change: 0", 42, 3, "192 4 0", false, true, 5},
            {"to pitch bend", 42, 5, "224 4 0", false, true, 5},
            {"to none", 42, 0, "0 4 0", false, false, 4},
        };
        for (const Case& k : cases) {
            // Going back to the 7-bit kind first enables the number box again, which the row
            // before may have left disabled, and gives the change of kind a known number to start
            // from.
            Pick(f.PrimaryControllerComboBox, 1);
            f.PrimaryControlNumberEdit->Edit().SetText(std::to_string(k.number));
            Pick(f.PrimaryControllerComboBox, k.kind);
            EXPECT_EQ(Source(client), k.source) << k.what;
            EXPECT_EQ(f.PrimaryControlNumberEdit->Value(), client->GetNumber()) << k.what;
            EXPECT_EQ(f.PrimaryControlNumberEdit->Enabled(), k.numberEnabled) << k.what;
            EXPECT_EQ(f.PrimaryChannelComboBox->Enabled(), k.channelEnabled) << k.what;
            EXPECT_EQ(freq->ImageIndex(), k.image) << k.what;
        }
        // This relies on the last row picking no source: with its only source gone, the
        // contraption's picture falls back too.
        EXPECT_EQ(freq->Parent()->ImageIndex(), 0);
        Send(0xB4, 74, 127);
        EXPECT_DOUBLE_EQ(Proc(c).freq.GetValue(), 20.0) << "no source, no control";
        ClickOn(f.OKButton);
    });
    modulation->Execute(c, kFreq);
}

// A learn button down: the next message names the source. A controller of
// a pair is learnt as the pair; one source is learnt at a time; a learn given
// up hears nothing.
TEST_F(ConfigAutomationTest, LearningTakesTheSourceOfTheNextMessage) {
    SWContraption* c = Make();
    InModal(modulation, [&] {
        TConfigAutomationForm& f = *modulation;
        SWPropertyController* span = Controller(c, kSpan);
        ASSERT_TRUE(f.PrimaryQuickMapButton->Enabled());
        ClickOn(f.PrimaryQuickMapButton);
        EXPECT_TRUE(f.PrimaryQuickMapButton->Down());
        EXPECT_EQ(LearnWindow(), f.Handle());
        // Sending only posts the notice; the dialog learns of it when Deliver hands it over, and
        // Deliver returns how many were handed over. Status 0xB2 is channel 2, shown as "3"
        // because the box counts from 1.
        Send(0xB2, 7, 100);
        EXPECT_EQ(Deliver(), 1);
        // Controller 7 lies in the range that has a low part, so it is learnt as a pair, kind 240,
        // and not as the plain 176.
        EXPECT_EQ(Source(span->GetPrimaryClient()), "240 2 7");
        EXPECT_EQ(f.PrimaryControllerComboBox->Text(), "14 bit Control Change");
        EXPECT_EQ(f.PrimaryChannelComboBox->Text(), "3");
        EXPECT_EQ(f.PrimaryControlNumberEdit->Value(), 7);
        EXPECT_FALSE(f.PrimaryQuickMapButton->Down());
        EXPECT_EQ(LearnWindow(), 0u) << "one notice per request";
        EXPECT_EQ(f.TreeView1->Selected()->ImageIndex(), 5);
        EXPECT_EQ(f.TreeView1->Root(0)->ImageIndex(), 1);

        // Pressing either button must release the other, tried in both orders. The secondary one
        // is left down, so the next message goes to the width.
        ClickOn(f.SecondaryQuickMapButton);
        ClickOn(f.PrimaryQuickMapButton);
        EXPECT_FALSE(f.SecondaryQuickMapButton->Down()) << "one learn at a time";
        ClickOn(f.SecondaryQuickMapButton);
        EXPECT_FALSE(f.PrimaryQuickMapButton->Down());
        Send(0xE1, 0, 64);
        EXPECT_EQ(Deliver(), 1);
        EXPECT_EQ(Source(span->GetSecondaryClient()), "224 1 0");
        // Learning the width must leave the centre's source as it was.
        EXPECT_EQ(Source(span->GetPrimaryClient()), "240 2 7");
        EXPECT_EQ(f.SecondaryControllerComboBox->Text(), "Pitch Bend");
        EXPECT_FALSE(f.SecondaryControlNumberEdit->Enabled());

        // Both sources now move the range: the pair its centre, the bend its width.
        Send(0xB2, 39, 0);
        Send(0xB2, 7, 64);
        // The low part, controller 39 = 7 + 32, was set to 0 first, so the pair reads 64 * 128 + 0
        // = 8192 and the centre is about 10010.6. The range reaches 300 to either side of it.
        const double centre = 8192.0 / 16383.0 * 19980.0 + 20.0;
        EXPECT_NEAR(Proc(c).span.GetLow(), centre - 300.0, 0.01);
        EXPECT_NEAR(Proc(c).span.GetHigh(), centre + 300.0, 0.01);
        // The lowest bend narrows the range to 10 on either side. The centre must not move, since
        // the two sources are independent.
        Send(0xE1, 0, 0);
        EXPECT_NEAR(Proc(c).span.GetLow(), centre - 10.0, 0.01);
        EXPECT_NEAR(Proc(c).span.GetHigh(), centre + 10.0, 0.01);

        // The first click starts a learn and the second gives it up, so no window is left waiting
        // for a notice.
        ClickOn(f.PrimaryQuickMapButton);
        ClickOn(f.PrimaryQuickMapButton);
        EXPECT_EQ(LearnWindow(), 0u);
        Send(0xB0, 1, 1);
        EXPECT_EQ(Deliver(), 0) << "nothing is reported once the learn is given up";
        EXPECT_EQ(Source(span->GetPrimaryClient()), "240 2 7");

        // Another parameter ends a learn under way.
        ClickOn(f.PrimaryQuickMapButton);
        ClickNode(f.TreeView1, f.TreeView1->Root(0)->Item(1));
        // Otherwise the next message would be assigned to Gain, although the learn was begun for
        // Span.
        EXPECT_FALSE(f.PrimaryQuickMapButton->Down());
        EXPECT_EQ(LearnWindow(), 0u);
        ClickOn(f.OKButton);
    });
    modulation->Execute(c, kSpan);
}

// Closing while a learn is under way ends it; a notice already on its way
// reaches nothing; without MIDI controllers nothing can be learnt.
TEST_F(ConfigAutomationTest, ClosingEndsTheLearnAndALateNoticeChangesNothing) {
    SWContraption* c = Make();
    InModal(modulation, [&] {
        ClickOn(modulation->PrimaryQuickMapButton);
        Send(0xB0, 80, 1);  // posted, not yet handed over
        ClickOn(modulation->OKButton);
    });
    modulation->Execute(c, kGain);
    EXPECT_EQ(LearnWindow(), 0u);
    // The notice posted before closing is still handed over, hence 1, but the dialog must ignore
    // it: Gain keeps "0 0 0", no source.
    EXPECT_EQ(Deliver(), 1);
    EXPECT_EQ(Source(Controller(c, kGain)->GetPrimaryClient()), "0 0 0");
    // With the learn ended, the same message no longer posts a notice at all.
    Send(0xB0, 80, 1);
    EXPECT_EQ(Deliver(), 0);

    SetMidiControllers(false);
    InModal(modulation, [&] {
        EXPECT_FALSE(modulation->PrimaryQuickMapButton->Enabled());
        EXPECT_FALSE(modulation->SecondaryQuickMapButton->Enabled());
        ClickOn(modulation->OKButton);
    });
    // Span is chosen because it has two sources. On a parameter like Gain the second learn button
    // is disabled anyway, and the check would prove nothing about the missing controllers.
    modulation->Execute(c, kSpan);
}

// What the dialog set is saved with the document, and read back the
// sources drive the new contraption's properties.
TEST_F(ConfigAutomationTest, TheSourcesAreSavedAndReadBackWithTheDocument) {
    SWContraption* c = Make();
    InModal(modulation, [&] {
        TConfigAutomationForm& f = *modulation;
        Pick(f.PrimaryControllerComboBox, 1);
        Pick(f.PrimaryChannelComboBox, 4);
        f.PrimaryControlNumberEdit->Edit().SetText("74");
        ClickNode(f.TreeView1, f.TreeView1->Root(0)->Item(5));  // Span
        ClickOn(f.PrimaryQuickMapButton);
        // Controller 20 on channel 0 is learnt as a pair, giving "240 0 20". Each notice is
        // delivered before the next learn starts, so that it reaches the button it was meant for.
        Send(0xB0, 20, 0);
        EXPECT_EQ(Deliver(), 1);
        ClickOn(f.SecondaryQuickMapButton);
        Send(0xE1, 0, 0);
        EXPECT_EQ(Deliver(), 1);
        ClickOn(f.OKButton);
    });
    modulation->Execute(c, kFreq);

    std::ostringstream freq, span;
    Controller(c, kFreq)->WriteToText(freq);
    Controller(c, kSpan)->WriteToText(span);
    // The source stands before the last braces as kind, channel and number. Freq writes one such
    // group, while Span writes a second one for its width, "224 1 0".
    EXPECT_EQ(freq.str(), "-1 -1 0 { } 0 0 30 -1 176 4 74 {  }");
    EXPECT_EQ(span.str(), "-1 -1 0 { } 0 0 30 -1 240 0 20 224 1 0 {  }");
    const std::string text = doc->WriteToString();
    const std::size_t section = text.find("controllers:\n");
    ASSERT_NE(section, std::string::npos);
    // The 13 is the length of "controllers:" with its line end, so this takes the first line of
    // the section, up to but without its own line end.
    const std::string line = text.substr(section + 13, text.find('\n', section + 13) - section - 13);
    // Searching backwards from position 0 can match only at the very start, so this tests that the
    // line begins with the contraption's name between tabs.
    EXPECT_EQ(line.rfind("\t" + c->GetName() + "\t", 0), 0u) << line;
    EXPECT_NE(line.find(freq.str()), std::string::npos) << line;
    EXPECT_NE(line.find(span.str()), std::string::npos) << line;

    bool changed = false;
    ASSERT_TRUE(doc->ReadFromString(text, changed));
    ASSERT_EQ(doc->GetContraptionCount(), 1);
    // Reading replaced the document's contents, so the checks go on with the contraption fetched
    // here and no longer use c.
    SWContraption* back = doc->GetContraption(0);
    EXPECT_EQ(Source(Controller(back, kFreq)->GetPrimaryClient()), "176 4 74");
    EXPECT_EQ(Source(Controller(back, kSpan)->GetSecondaryClient()), "224 1 0");
    // Gain was never given a source, so reading must not spread the others' sources to it.
    EXPECT_EQ(Source(Controller(back, kGain)->GetPrimaryClient()), "0 0 0");
    Send(0xB4, 74, 0);
    EXPECT_DOUBLE_EQ(Proc(back).freq.GetValue(), 20.0);
    Send(0xB0, 52, 127);  // the second controller of pair 20
    Send(0xB0, 20, 127);
    // Both halves at 127 make 16383, a centre of 20000. The upper end would be 20300 but is held
    // at 20000, while the lower end stays at 19700, so the two add up to 39700.
    EXPECT_NEAR(Proc(back).span.GetLow() + Proc(back).span.GetHigh(), 2 * 20000.0 - 300.0, 0.01)
        << "the centre at the top, the range held within the maximum";
}

// F3 in the main window opens the dialog for the whole document, with no
// parameter selected.
namespace {
class ModulationMenuTest : public mainkit::MainWindowTest {};
}  // namespace

TEST_F(ModulationMenuTest, F3OpensItForTheWholeDocument) {
    TMainForm* f = Open();
    auto* dialog = new TConfigAutomationForm(nullptr);  // as made at start-up
    // Set only inside the modal steps. Without it the test would pass even if F3 opened nothing,
    // because the checks in there would simply not run.
    bool shown = false;
    // The steps are registered before the shortcut is sent, since PerformShortCut returns only
    // after the dialog has been closed.
    edtest::WhenModal([&] {
        shown = dialog->Modal();
        EXPECT_EQ(dialog->TreeView1->Selected(), nullptr);
        EXPECT_FALSE(dialog->PrimaryControllerComboBox->Enabled());
        ClickOn(dialog->OKButton);
    });
    EXPECT_TRUE(f->MainMenu->PerformShortCut("F3"));
    EXPECT_TRUE(shown);
    EXPECT_EQ(dialog->ModalResult(), mrOk);
    // The dialog was made without an owner, so the test has to delete it, after the last look at
    // its result.
    delete dialog;
}
