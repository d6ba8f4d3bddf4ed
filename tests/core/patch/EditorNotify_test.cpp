/*
 * Checks how MIDI input reaches a contraption's properties and its editor. Messages go through
 * DispatchMidiMessage to the controllers whose sources match, which set the property and leave a
 * deferred notice for an open editor. One test does this from a second thread while editors come
 * and go; the other does it on one thread after a document has been written and read back.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "core/patch/SWMidiControlServer.h"
#include "core/patch/SWPropControllerTable.h"
#include "core/patch/SWPropertyController.h"
#include "core/patch/TContraptionFormState.h"
#include "tests/core/patch/PatchTestKit.h"

using namespace patchtest;

namespace {

class EditorNotify : public PatchFixture {};

}  // namespace

// MIDI values keep arriving for a contraption whose editor is opened, closed
// by hand and finally deleted with the contraption: a deferred notice reaches
// only an editor that is still open.
TEST_F(EditorNotify, MidiNoticesNeverReachAClosedEditor) {
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    // Sends controller 21 with status 0xB5, whose low four bits give the channel 5 used in
    // SetSource below.
    std::thread midi([&] {
        int v = 0;
        while (!stop.load(std::memory_order_relaxed)) {
            DispatchMidiMessage(0xB5, 21, static_cast<std::uint8_t>(v));
            // Keeps the value within a MIDI data byte: after 127 it returns to 0.
            v = (v + 1) & 0x7f;
            sent.fetch_add(1, std::memory_order_relaxed);
        }
    });
    // Returns after at least 20 more messages, or after two seconds so that a stalled sender
    // cannot hang the test.
    auto waitForMessages = [&] {
        const long from = sent.load();
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (sent.load() < from + 20 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
    };
    for (int round = 0; round < 50; ++round) {
        SWContraption* c = Make("Editor");
        SWPropertyController* gain = c->GetControllerTable()->GetController(0);
        ASSERT_NE(gain, nullptr);
        ASSERT_TRUE(gain->GetPrimaryClient()->SetSource(SWMidiControlClient::TypeControl7, 5, 21));
        // The first two editors are closed by hand; the third stays open, so that deleting the
        // contraption has to end it while messages still arrive.
        for (int k = 0; k < 3; ++k) {
            c->ShowForm();
            auto* form = static_cast<TestForm*>(c->GetFormState().GetForm());
            ASSERT_NE(form, nullptr);
            waitForMessages();
            if (k < 2) form->Close();
        }
        waitForMessages();
        doc->DeleteContraption(c);
    }
    stop = true;
    midi.join();
    EXPECT_EQ(plat::FakeEditorWindow::LiveCount(), 0);
}

// A controller read from a document drives its property, and the open editor
// hears of it only as a pending change.
TEST_F(EditorNotify, ControllersReadFromADocumentDriveTheirProperties) {
    SWContraption* c = Make("Editor");
    SWPropControllerTable& table = *c->GetControllerTable();
    table.GetController(0)->GetPrimaryClient()->SetSource(SWMidiControlClient::TypeControl14, 2, 3);
    // No message is sent for controllers 70 and 71; they are covered by comparing the document's
    // text before and after reading.
    table.GetController(4)->GetPrimaryClient()->SetSource(SWMidiControlClient::TypeControl7, 2, 70);
    table.GetController(4)->GetSecondaryClient()->SetSource(SWMidiControlClient::TypeControl7, 2, 71);
    table.GetController(2)->GetPrimaryClient()->SetSource(SWMidiControlClient::TypePitchBend, 2, 0);
    table.GetPresetController().GetPrimaryClient()->SetSource(SWMidiControlClient::TypeProgram, 2, 0);
    Gen(c).mode.SetValue(3);
    c->StorePreset(1);
    // Opened before writing, so the text asks for the editor and reading it brings up a new one.
    c->ShowForm();
    const std::string text = doc->WriteToString();

    bool changed;
    ASSERT_TRUE(doc->ReadFromString(text, changed));
    EXPECT_EQ(doc->WriteToString(), text);
    // Looked up again by name, since reading the document replaces the contraption that c pointed
    // to.
    c = SWContraptionFactory::Instance().FindContraption("Editor_1");
    ASSERT_NE(c, nullptr);
    auto* form = static_cast<TestForm*>(c->GetFormState().GetForm());
    ASSERT_NE(form, nullptr);

    DispatchMidiMessage(0xB2, 35, 0);    // LSB of pair 3
    // 127 * 128 + 0 gives 16256, and the gain is that share of the largest 14-bit value.
    DispatchMidiMessage(0xB2, 3, 127);   // MSB: 16256 of 16383
    EXPECT_NEAR(Gen(c).gain.GetValue(), 16256.0 / 16383.0, 1e-12);
    DispatchMidiMessage(0xE2, 0, 64);    // pitch bend 8192: true
    EXPECT_TRUE(Gen(c).enabled.GetValue());
    EXPECT_EQ(form->DeferredChanges(), 3);
    EXPECT_EQ(form->immediateChanges, 0);

    // Moves the mode away from the stored 3, so that the recall can be seen. The program change
    // only queues it; the value stays 0 until RecallPendingPresets runs.
    Gen(c).mode.SetValue(0);
    DispatchMidiMessage(0xC2, 1, 0);     // program 1: preset slot 1, recalled on the user-interface thread
    EXPECT_EQ(Gen(c).mode.GetValue(), 0);
    SWPresetPropController::RecallPendingPresets();
    EXPECT_EQ(Gen(c).mode.GetValue(), 3);
    EXPECT_EQ(c->GetCurrentPreset(), 1);
}
