/*
 * Checks a contraption through the text it writes, the presets it keeps, the editor window it owns
 * and the connections it lists. Most tests follow one path: make a contraption in the fixture's
 * document, change it through its processor's properties, then compare the written line, the
 * clipboard or the fake window's records with exact expected text. The fixture supplies the
 * document, clipboard, host and help recorders that the tests share, so requests and clipboard
 * text left by an earlier step are still there for the next one. The order of calls matters around
 * presets, because a recall of the slot that is already current is skipped.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <sstream>
#include <thread>
#include <vector>

#include "core/patch/SWPropControllerTable.h"
#include "core/signal/MGDynSigContext.h"
#include "core/patch/TContraptionFormState.h"
#include "platform/seams/layout.h"
#include "tests/core/patch/ExtremeLayouts.h"
#include "tests/core/patch/PatchTestKit.h"

using namespace patchtest;

namespace {

// Value block of a freshly made TestGen: comma-separated, starting with the gain, then two more
// values, the quoted file text, the span as a pair and the eight notes. The two blanks before the
// closing brace are part of the written form, and comparisons are exact.
constexpr const char* kGenValues = "{ 0.5, 1, 1, \"a b\", 0.25 0.75, 3 3 3 3 3 3 3 3  }";

// Builds the preset block of a contraption with nothing stored: twenty empty slots, with a comma
// before each but the first.
std::string EmptyPresets() {
    std::string s = "{ ";
    for (int i = 0; i < 20; ++i) s += i ? ", {  }" : "{  }";
    return s + " }";
}

std::string LineOf(SWContraption* c) {
    std::ostringstream os;
    c->WriteToText(os);
    return os.str();
}

class Contraption : public PatchFixture {};

}  // namespace

// Round trip: a line is written, read into a second contraption and written again, and the two
// texts must match character for character.
TEST_F(Contraption, ALineHoldsValuesPresetsAndLayout) {
    SWContraption* c = Make("TestGen");
    EXPECT_EQ(LineOf(c), std::string("TestGen\tTestGen_1\t") + kGenValues + "\t" + EmptyPresets() +
                             "{ }{ 0 0 F Z Z 0 0 Z Z Z Z  }\t");

    // Slots 3 and 19 get different values, so a reader that mixed up slots would show in the
    // second line; 19 is the last slot.
    Gen(c).gain.SetValue(0.25);
    c->StorePreset(3);
    Gen(c).gain.SetValue(0.75);
    // Quotes and a backslash inside the text have to survive being written between quotes.
    Gen(c).file.SetValue("x \"y\" \\z");
    Gen(c).span.SetValue(100.5f, 2000.0f);
    // Index 7 is the last of the eight notes, and a negative value has to come through as well.
    Gen(c).notes.SetAt(7, -12);
    c->StorePreset(19);
    c->SetPosition(120, -40);
    c->GetFormState().SetEditorPosition(230, 15);
    const std::string line = LineOf(c);

    SWContraption* copy = Make("TestGen");
    // Reading starts at the first brace: the type and name before it are not part of what
    // ReadFromText takes, since Make has already given the copy its own.
    std::istringstream is(line.substr(line.find('{')));
    copy->ReadFromText(is);
    ASSERT_FALSE(is.fail());
    EXPECT_EQ(Gen(copy).resets, 1) << "reset after its values were read";
    // Storing made slot 19 current in the original, but the current slot is not carried over by
    // the text.
    EXPECT_EQ(copy->GetCurrentPreset(), -1);
    EXPECT_TRUE(copy->IsPresetStored(3));
    EXPECT_TRUE(copy->IsPresetStored(19));
    EXPECT_FALSE(copy->IsPresetStored(0));
    EXPECT_EQ(Gen(copy).file.GetValue(), "x \"y\" \\z");
    int x, y;
    copy->GetPosition(x, y);
    EXPECT_EQ(x, 120);
    EXPECT_EQ(y, -40);
    EXPECT_EQ(copy->GetFormState().GetEditorTop(), 230);
    std::string again = LineOf(copy);
    // The copy was made second and is called TestGen_2, so its name is put back before comparing;
    // both names have nine characters.
    again.replace(again.find("TestGen_2"), 9, "TestGen_1");
    EXPECT_EQ(again, line);
}

// Reports bad input through the stream's fail state. The table pairs variants of one good line
// with whether reading should succeed; shorter preset or compatibility blocks are accepted, while
// a missing block, wrong separator or unreadable value is not.
TEST_F(Contraption, DamagedLinesFailTheStream) {
    const std::string good = std::string(kGenValues) + "\t" + EmptyPresets() + "{ }{ 1 2 F Z Z 3 4 Z Z Z Z  }\t";
    struct Case {
        const char* name;
        std::string text;
        bool ok;
    };
    const std::string presets = EmptyPresets();
    const Case cases[] = {
        {"good", good, true},
        {"presets \"{ }\": all empty", std::string(kGenValues) + "\t{ }{ }{ 1 2 T Z Z 3 4 Z Z Z Z  }\t", true},
        {"a block that closes early", std::string(kGenValues) + "\t{ { 0.1 }, {  } }{ }{ 1 2 F Z Z 3 4 Z Z Z Z  }", true},
        {"bad number", "{ 0.5, x1 }\t" + presets + "{ }{ 1 2 F Z Z 3 4 Z Z Z Z  }", false},
        {"no presets", std::string(kGenValues) + "\t", false},
        {"bad separator", std::string(kGenValues) + "\t{ {  }; {  } }{ }{ 1 2 F Z Z 3 4 Z Z Z Z  }", false},
        {"no compatibility block", std::string(kGenValues) + "\t" + presets + "{ 1 2 F Z Z 3 4 Z Z Z Z  }", false},
        {"bad flag", std::string(kGenValues) + "\t" + presets + "{ }{ 1 2 Q Z Z 3 4 Z Z Z Z  }", false},
        {"truncated layout", std::string(kGenValues) + "\t" + presets + "{ }{ 1 2 F Z Z 3", false},
        {"unclosed text", "{ 0.5, 1, 1, \"a b", false},
    };
    // A fresh contraption for each case keeps values from a half-read line out of the next one.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        SWContraption* c = Make("TestGen");
        std::istringstream is(k.text);
        c->ReadFromText(is);
        // Tests fail() rather than good(), because a successful read may reach the end of the text
        // and set the eof bit.
        EXPECT_EQ(!is.fail(), k.ok);
        doc->DeleteContraption(c);
    }
    // The T in the layout is kept as a request, so reading a line creates no window by itself.
    SWContraption* c = Make("TestGen");
    std::istringstream is(std::string(kGenValues) + "\t{ }{ }{ 1 2 T Z Z 3 4 Z Z Z Z  }\t");
    c->ReadFromText(is);
    EXPECT_TRUE(c->GetFormState().IsFormRequested()) << "a T asks for the editor";
    EXPECT_EQ(c->GetFormState().GetForm(), nullptr) << "but does not open it while reading";
}

// A layout of any ints reads as places the windows can add to; what an ordinary
// document holds, far out or negative, reads as it stands.
TEST_F(Contraption, LayoutPositionsReadWithinTheLayoutLimit) {
    constexpr int L = plat::kLayoutLimit;
    std::vector<LayoutCase> cases = ExtremeLayouts();
    // The block gives the box's x and y, then after the flag and two Z fields the editor's top and
    // left. For example 16777217 reads as L and -16777217 as -L, while -9000 and 250000 come back
    // unchanged.
    cases.insert(cases.end(), {
                                  {"{ -2147483648 2147483647 F Z Z 2147483647 5 Z Z Z Z }", -L, L, L, 5},
                                  {"{ 16777217 -16777217 F Z Z 16777216 -16777216 Z Z Z Z }", L, -L, L, -L},
                                  {"{ 120 -40 F Z Z 230 15 Z Z Z Z }", 120, -40, 230, 15},
                                  {"{ -9000 250000 F Z Z 99999 -3 Z Z Z Z }", -9000, 250000, 99999, -3},
                              });
    for (const LayoutCase& k : cases) {
        SCOPED_TRACE(k.block);
        SWContraption* c = Make("TestGen");
        // The two empty blocks stand for the presets and the compatibility block, which must come
        // before the layout.
        std::istringstream is(std::string(kGenValues) + "\t{ }{ }" + k.block + "\t");
        c->ReadFromText(is);
        ASSERT_FALSE(is.fail());
        int x = 0, y = 0;
        c->GetPosition(x, y);
        EXPECT_EQ(x, k.x);
        EXPECT_EQ(y, k.y);
        EXPECT_EQ(c->GetFormState().GetEditorTop(), k.top);
        EXPECT_EQ(c->GetFormState().GetEditorLeft(), k.left);
        doc->DeleteContraption(c);
    }
}

// A recall replaces texts that a processor may be reading in its block: it waits for the
// signal-context lock.
TEST_F(Contraption, ARecallWaitsForTheBlockUnderWay) {
    SWContraption* c = Make("TestGen");
    GenProcessor& p = Gen(c);
    p.file.SetValue("kept");
    c->StorePreset(2);
    // Storing made slot 2 current, and recalling a current slot does nothing; without this the
    // recall would never replace the text.
    c->ClearCurrentPreset();
    p.file.SetValue("changed");

    MGDynSigContext& context = doc->GetContext();
    std::atomic<bool> done{false};
    // Declared outside the locked scope so that the join comes after the lock is released. Joining
    // while holding it would deadlock, since the recall waits for that same lock.
    std::thread recall;
    {
        std::lock_guard<MGDynSigContext> block(context);  // a block under way
        recall = std::thread([&] {
            c->RecallPreset(2);
            done = true;
        });
        // Gives the recall time to reach the lock. A thread that starts late cannot make the two
        // checks below fail, as nothing has been recalled then either.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_FALSE(done);
        EXPECT_EQ(p.file.GetValue(), "changed");
    }
    recall.join();
    EXPECT_TRUE(done);
    EXPECT_EQ(p.file.GetValue(), "kept");
}

// Setting a property in code leaves the current slot as it is, so 0.9 survives a recall of slot 0;
// after ClearCurrentPreset the same call brings back 0.2.
TEST_F(Contraption, RecallingTheCurrentPresetDoesNothingUntilAHandEdit) {
    SWContraption* c = Make("TestGen");
    GenProcessor& p = Gen(c);
    p.gain.SetValue(0.2);
    c->StorePreset(0);
    EXPECT_EQ(c->GetCurrentPreset(), 0);
    p.gain.SetValue(0.9);
    c->RecallPreset(0);
    EXPECT_EQ(p.gain.GetValue(), 0.9) << "slot 0 is current";
    c->ClearCurrentPreset();
    // Clears the mark left by the earlier SetValue, so that the changed flag seen below comes from
    // the recall.
    p.gain.ClearChanged();
    c->RecallPreset(0);
    EXPECT_EQ(p.gain.GetValue(), 0.2);
    EXPECT_TRUE(p.gain.IsChanged()) << "the processor sees the recall";
    // An empty slot becomes current and changes no value.
    c->RecallPreset(5);
    EXPECT_EQ(c->GetCurrentPreset(), 5);
    EXPECT_EQ(p.gain.GetValue(), 0.2);
    // Slot 5 is the current one, so clearing it also leaves no preset current.
    c->ClearPreset(5);
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    // Slots outside 0..19 do nothing.
    for (int bad : {-1, 20, 1000}) {
        c->StorePreset(bad);
        c->RecallPreset(bad);
        c->ClearPreset(bad);
        c->CopyPreset(bad);
        EXPECT_FALSE(c->PastePreset(bad));
        EXPECT_FALSE(c->IsPresetStored(bad));
        EXPECT_EQ(c->GetPreset(bad), nullptr);
    }
    EXPECT_EQ(c->GetCurrentPreset(), -1);
    // Copying from a slot out of range must not put even an empty preset on the clipboard.
    EXPECT_FALSE(clipboard.HasText());
}

TEST_F(Contraption, PresetChangesMarkTheDocumentModified) {
    SWContraption* c = Make("TestGen");
    // Slot 4 is filled before the loop because the recall and the cut below use it. The steps
    // depend on their order: the cut puts on the clipboard what the paste then takes.
    c->StorePreset(4);
    const std::pair<const char*, std::function<void()>> steps[] = {
        {"store", [&] { c->StorePreset(1); }},
        {"recall", [&] { c->RecallPreset(4); }},
        {"clear", [&] { c->ClearPreset(1); }},
        {"hand edit, no preset current", [&] { c->ClearCurrentPreset(); }},
        {"cut", [&] { c->CutPreset(4); }},
        {"paste", [&] { c->PastePreset(6); }},
    };
    for (const auto& [name, act] : steps) {
        SCOPED_TRACE(name);
        // Saved again before each step, so a step cannot pass on the mark left by the one before.
        MarkSaved();
        ASSERT_FALSE(doc->IsModified());
        act();
        EXPECT_TRUE(doc->IsModified());
    }
    MarkSaved();
    c->CopyPreset(6);
    EXPECT_FALSE(doc->IsModified()) << "a copy changes nothing";
}

TEST_F(Contraption, PresetsTravelAsClipboardText) {
    SWContraption* c = Make("TestGen");
    Gen(c).gain.SetValue(0.125);
    c->StorePreset(2);
    c->CopyPreset(2);
    const std::string text = clipboard.GetText();
    EXPECT_EQ(text, "preset: TestGen { 0.125, 1, 1, \"a b\", 0.25 0.75, 3 3 3 3 3 3 3 3  }");

    SWContraption* other = Make("TestGen");
    EXPECT_TRUE(other->CanPastePreset());
    // Makes the empty slot 7 current, so the paste has to drop that state; otherwise the recall
    // after it would be skipped and the gain would stay unchanged.
    other->RecallPreset(7);
    ASSERT_TRUE(other->PastePreset(7));
    EXPECT_EQ(other->GetCurrentPreset(), -1) << "the pasted slot was current";
    other->RecallPreset(7);
    EXPECT_EQ(Gen(other).gain.GetValue(), 0.125);

    // Cut leaves the text on the clipboard and the slot empty; an empty slot
    // pastes back as an empty slot.
    c->CutPreset(2);
    EXPECT_FALSE(c->IsPresetStored(2));
    EXPECT_EQ(clipboard.GetText(), text);
    c->CopyPreset(9);
    EXPECT_EQ(clipboard.GetText(), "preset: TestGen {  }");
    // Pasting an empty preset succeeds and empties slot 7, which held the 0.125 preset.
    ASSERT_TRUE(other->PastePreset(7));
    EXPECT_FALSE(other->IsPresetStored(7));

    // Only presets of this very type are taken.
    const struct {
        const char* text;
        bool ok;
    } cases[] = {
        {"preset: TestGen { 0.5 }", true},
        {"preset:_TestGen { 0.5 }", true},  // the character after the tag is not examined
        {"preset: Sink {  }", false},
        {"preset: TestGenX { 0.5 }", false},  // a type whose name begins with this one
        {"preset: TestGen", false},
        {"preset: TestGen{ 0.5 }", false},
        {"preset: TestGenX", false},  // no blank at all after the name
        {"presets TestGen { 0.5 }", false},
        {"", false},
    };
    // The first seven characters must be "preset:", so "presets" fails on its seventh. One
    // character is then skipped, and the type name must follow exactly with a blank after it.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        clipboard.SetText(k.text);
        EXPECT_EQ(other->CanPastePreset(), k.ok);
        // An accepted case leaves slot 8 filled, so it is emptied before the next paste is judged.
        other->ClearPreset(8);
        EXPECT_EQ(other->PastePreset(8), k.ok);
        EXPECT_EQ(other->IsPresetStored(8), k.ok);
    }
    clipboard.SetText("preset: TestGen { 0.5, zz }");
    EXPECT_FALSE(other->PastePreset(8)) << "values that cannot be read leave the slot";
    EXPECT_FALSE(other->IsPresetStored(8));
    clipboard.Clear();
    EXPECT_FALSE(other->CanPastePreset());
}

TEST_F(Contraption, TheEditorIsReachedOnlyThroughTheLayoutRecord) {
    SWContraption* plain = Make("TestGen");
    EXPECT_FALSE(plain->HasForm());
    plain->ShowForm();
    plain->RefreshForm();
    plain->NotifyPropertyChanged(Gen(plain).gain, true);
    EXPECT_TRUE(host.requests().empty()) << "a type without an editor shows nothing";

    SWContraption* c = Make("Editor");
    EXPECT_TRUE(c->HasForm());
    // Windows are counted relative to this number, so the test does not depend on others being
    // closed.
    const int live = plat::FakeEditorWindow::LiveCount();
    c->ShowForm();
    auto* form = static_cast<TestForm*>(c->GetFormState().GetForm());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->contraption, c);
    EXPECT_EQ(form->GetOwner(), &c->GetFormState());
    // The second call finds the editor already there: it is brought to the front and scrolled to,
    // but not placed again.
    c->ShowForm();
    EXPECT_EQ(host.requests(), (std::vector<std::string>{"place Editor_1", "front Editor_1", "scroll Editor_1",
                                                         "front Editor_1", "scroll Editor_1"}));
    // With true the notice reaches the editor at once and is listed in changed; with false it is
    // only counted as deferred.
    c->NotifyPropertyChanged(Gen(c).gain, true);
    c->NotifyPropertyChanged(Gen(c).mode, false);
    c->RefreshForm();
    EXPECT_EQ(form->changed, (std::vector<const MGProperty*>{&Gen(c).gain}));
    EXPECT_EQ(form->DeferredChanges(), 1);
    EXPECT_EQ(form->refreshes, 1);

    // The editor's position is asked for when the line is written.
    form->MoveTo(150, 70);
    EXPECT_NE(LineOf(c).find("{ 0 0 T Z Z 150 70 Z Z Z Z  }"), std::string::npos);

    // Closing it by hand: the record forgets it and keeps its last position.
    MarkSaved();
    form->MoveTo(160, 80);
    form->Close();
    EXPECT_EQ(c->GetFormState().GetForm(), nullptr);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(c->GetFormState().GetEditorTop(), 160);
    EXPECT_NE(LineOf(c).find("{ 0 0 F Z Z 160 80 Z Z Z Z  }"), std::string::npos);

    // Deleting the contraption ends its editor.
    c->ShowForm();
    EXPECT_EQ(plat::FakeEditorWindow::LiveCount(), live + 1);
    doc->DeleteContraption(c);
    EXPECT_EQ(plat::FakeEditorWindow::LiveCount(), live);
}

TEST_F(Contraption, HelpOpensOnlyATopicThatExists) {
    Make("TestGen")->ShowHelp();
    Make("Editor")->ShowHelp();
    EXPECT_EQ(help.requests(), std::vector<int>{4711});
}

// Connections are made out of order, b to inlet 1 first, yet are listed by inlet, with a before b
// on inlet 0. Refused connections do not count.
TEST_F(Contraption, IncomingConnectionsAreListedInletByInlet) {
    SWContraption* a = Make("TestGen");
    SWContraption* b = Make("TestGen");
    SWContraption* sink = Make("Sink");
    ASSERT_TRUE(doc->Connect(*b, 0, *sink, 1));
    ASSERT_TRUE(doc->Connect(*a, 0, *sink, 0));
    ASSERT_TRUE(doc->Connect(*b, 0, *sink, 0));
    EXPECT_FALSE(doc->Connect(*a, 1, *sink, 0)) << "no outlet 1";
    EXPECT_FALSE(doc->Connect(*a, 0, *sink, 2)) << "no inlet 2";
    EXPECT_EQ(sink->GetInletCount(), 2);
    EXPECT_EQ(sink->GetOutletCount(), 0);
    ASSERT_EQ(sink->GetConnectionCount(), 3);
    const std::tuple<int, SWContraption*, int> expected[] = {{0, a, 0}, {0, b, 0}, {1, b, 0}};
    for (int i = 0; i < 3; ++i) {
        SWContraption::Connection k;
        ASSERT_TRUE(sink->GetConnection(i, k));
        EXPECT_EQ(std::make_tuple(k.inlet, k.source, k.outlet), expected[i]);
    }
    SWContraption::Connection none;
    EXPECT_FALSE(sink->GetConnection(3, none));
    EXPECT_FALSE(sink->GetConnection(-1, none));
    EXPECT_EQ(none.source, nullptr);

    // The patch runs: a and b each give gain x 0 + gain.
    doc->ProcessBlock();
    // Gain is 0.5 by default, so the three connections add up to 1.5.
    EXPECT_FLOAT_EQ(static_cast<SinkProcessor*>(sink->GetProcessor())->last, 1.5f);
    ASSERT_TRUE(doc->Disconnect(*b, 0, *sink, 0));
    EXPECT_EQ(sink->GetConnectionCount(), 2);
    // Deleting a source also removes its remaining connection, here b to inlet 1, so only a's 0.5
    // is left.
    doc->DeleteContraption(b);
    EXPECT_EQ(sink->GetConnectionCount(), 1);
    doc->ProcessBlock();
    EXPECT_FLOAT_EQ(static_cast<SinkProcessor*>(sink->GetProcessor())->last, 0.5f);
}
