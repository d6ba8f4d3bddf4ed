// The main window's File and Edit commands: a patch built in the patcher,
// saved, reopened, cut and pasted, and the document's questions answered.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>

#include <unistd.h>

#include "app/SableDocDialogs.h"
#include "app/SoundFilePaths.h"
#include "app/UnknownContraptionsFrm.h"
#include "core/patch/TContraptionFormState.h"
#include "core/signal/MGOutletLimiter.h"
#include "platform/forms/EditActions.h"
#include "tests/ScopedEnv.h"
#include "tests/app/PatchWindowKit.h"
#include "tests/controls/PatcherPanelProbe.h"
#include "tests/core/PinnedSecond.h"

using patchwin::PatchWindowTest;
using plat::MsgResult;

// How often the graph rebuilt its processing order.
struct MGDynSigContextProbe {
    // The count keeps running, so callers read it before and after a command and compare the
    // difference, not the value itself.
    static long Rebuilds(const MGDynSigContext& c) { return c.rebuilds_; }
};

namespace {

// Binary mode keeps the bytes as they are on disk, so a comparison with WriteToString also covers
// line ends. A file that cannot be opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The line ends are dropped, and a final newline adds no empty entry: "a\nb\n" gives two lines. A
// test that cares about the last newline has to look at the text itself. A carriage return would
// stay at the end of its line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> out;
    std::istringstream is(text);
    for (std::string line; std::getline(is, line);) out.push_back(line);
    return out;
}

// The box's place in the view, which moves as the view scrolls. Place gives the place in the
// patch, so the two agree only while the scroll offset is zero.
TPoint NodePlace(const SWContraption* c) { return {c->GetNode()->Left, c->GetNode()->Top}; }

}  // namespace

TEST_F(PatchWindowTest, APatchBuiltInThePatcherIsSavedAndComesBackFromTheRecentFiles) {
    SWContraption* gen = NewAt(40, 30, "TestGen");
    SWContraption* out = NewAt(60, 150, "SoundOut");
    ASSERT_TRUE(gen && out);
    EXPECT_EQ(gen->GetName(), "TestGen_1");
    EXPECT_EQ(gen->GetNode()->Caption, "TestGen_1");
    EXPECT_EQ(gen->GetNode()->Data, gen);
    EXPECT_EQ(Place(gen), std::make_pair(40, 30)) << "where the user pressed";
    EXPECT_TRUE(RealTimeEngine->HasSoundOut());
    EXPECT_EQ(NewAt(200, 200, "SoundOut"), nullptr) << "one SoundOut at a time";
    EXPECT_FALSE(NewItem("SoundOut")->Enabled()) << "the right press disabled its item";
    EXPECT_TRUE(NewItem("TestGen")->Enabled());
    EXPECT_EQ(Panel()->NodeCount(), 2);

    Join(gen, 0, out, 1);
    ASSERT_EQ(Panel()->ConnectionCount(), 1);
    // Connections are kept by the contraption that receives them. The one from gen to out is
    // therefore asked of out, and names its source and the inlet it enters.
    SWContraption::Connection k;
    ASSERT_TRUE(out->GetConnection(0, k));
    EXPECT_EQ(k.source, gen);
    EXPECT_EQ(k.inlet, 1);
    // The press was at (40, 30), so a drag by (30, 10) ends at (70, 40). The same pair is looked
    // for in the saved text below, and again in the view after the document is reopened.
    Drag(gen, 30, 10);
    EXPECT_EQ(Place(gen), std::make_pair(70, 40));
    EXPECT_TRUE(doc->IsModified());

    // Ctrl+S on an untitled document asks for a name.
    const std::string path = tmp_.Path("song.swh");
    // The answer has to be queued before the command, because the file dialog is asked and
    // answered inside it.
    files_.Answer(path);
    EXPECT_TRUE(f->MainMenu->PerformShortCut("Ctrl+S"));
    EXPECT_EQ(f->Caption(), "song - Sablewire");
    EXPECT_FALSE(doc->IsModified());
    const std::string saved = ReadFile(path);
    // These three look for the type and name, the place after the drag, and the connection as
    // source, outlet, destination, inlet. The comparison of the whole text after reopening depends
    // on this copy of the file.
    EXPECT_NE(saved.find("\tTestGen\tTestGen_1\t"), std::string::npos);
    EXPECT_NE(saved.find("{ 70 40 F Z Z"), std::string::npos) << saved;
    EXPECT_NE(saved.find("connections:\n\tTestGen_1\t0\tSoundOut\t1\n"), std::string::npos) << saved;
    // The File menu is opened before its items are looked at, as a user would, so that their
    // states are the ones for the document as it is now.
    f->FileMenu->Click();
    EXPECT_FALSE(f->FileSaveItem->Enabled()) << "nothing to save";
    EXPECT_FALSE(f->FileRevertItem->Enabled());
    EXPECT_TRUE(f->ExportAsWaveItem->Enabled()) << "a SoundOut exists";

    f->FileNewItemClick(nullptr);
    EXPECT_EQ(doc->GetContraptionCount(), 0);
    EXPECT_EQ(Panel()->NodeCount(), 0);
    EXPECT_EQ(Panel()->ConnectionCount(), 0);
    EXPECT_EQ(f->Caption(), "Untitled - Sablewire");
    EXPECT_FALSE(RealTimeEngine->HasSoundOut());
    f->FileMenu->Click();
    EXPECT_FALSE(f->ExportAsWaveItem->Enabled());
    ASSERT_EQ(f->FileReopenItem->Count(), 1) << "the document left is a recent file";

    f->FileReopenItem->Items(0)->Click();
    EXPECT_EQ(doc->GetPath(), path);
    // Writing the reopened document must give the saved bytes again, which covers names, values,
    // places and connections in one comparison. The checks after it cover the view, which the text
    // says nothing about.
    EXPECT_EQ(doc->WriteToString(), saved);
    EXPECT_EQ(f->Caption(), "song - Sablewire");
    ASSERT_EQ(Panel()->NodeCount(), 2);
    ASSERT_EQ(Panel()->ConnectionCount(), 1);
    SWContraption* gen2 = doc->GetContraption(0);
    EXPECT_EQ(NodePlace(gen2), (TPoint{70, 40}));
    EXPECT_EQ(Panel()->Connections(0)->FromNode, gen2->GetNode());
    EXPECT_EQ(Panel()->Connections(0)->InletIndex, 1);
    EXPECT_TRUE(messages_.shown().empty());
}

// Opening a patch draws its view once, with every box and line in: drawing the whole scene
// after each line made opening take a time that grew with the square of the patch.
TEST_F(PatchWindowTest, OpeningAPatchDrawsItsViewOnceWithEverythingIn) {
    constexpr int kGens = 40;
    std::string text = ".swh 0.6\ncontraptions:\n";
    // Box k lies at (10 + 7k, 10 + 5k), from (17, 15) for the first to (290, 210) for the
    // fortieth, so the boxes overlap in a slanting row and the last one is at the lower right.
    for (int k = 1; k <= kGens; ++k)
        text += "\tTestGen\tTestGen_" + std::to_string(k) + "\t{ 0.5 }\t{ }{ }{ " + std::to_string(10 + k * 7) +
                " " + std::to_string(10 + k * 5) + " F Z Z 0 0 Z Z Z Z  }\t\n";
    text += "connections:\n";
    // Generator k + 1 feeds generator k, which makes a chain of 39 connections for 40 boxes.
    // Stopping before kGens matters: one more round would name a source that the file does not
    // define.
    for (int k = 1; k < kGens; ++k)
        text += "\tTestGen_" + std::to_string(k + 1) + "\t0\tTestGen_" + std::to_string(k) + "\t0\n";
    text += "end\n";
    const std::string path = tmp_.Path("chain.swh");
    std::ofstream(path) << text;

    // Taken before the open, since the panel has already drawn scenes for the window. Only the
    // difference counts, and it must be exactly one: zero would mean that the new patch was never
    // drawn.
    const long before = KWPatcherPanelProbe::SceneRenders(*Panel());
    files_.Answer(path);
    f->FileOpenItemClick(nullptr);
    EXPECT_EQ(KWPatcherPanelProbe::SceneRenders(*Panel()) - before, 1);
    ASSERT_EQ(Panel()->NodeCount(), kGens);
    ASSERT_EQ(Panel()->ConnectionCount(), kGens - 1);
    // What the window shows is that one drawing: the last box, selected, and the lines.
    EXPECT_EQ(Panel()->GetSelectedNodeCount(), 1);
    EXPECT_EQ(Panel()->GetSelectedNode(0), doc->GetContraption(kGens - 1)->GetNode());
    // The scene is drawn into a bitmap of the window's size first, so both can be read at the same
    // coordinates. Every third pixel in both directions is compared, which keeps the loop short.
    // ASSERT stops at the first difference instead of reporting thousands.
    TBitmap& shown = Panel()->WindowBitmap();
    TBitmap drawn(shown.Width(), shown.Height());
    drawn.Canvas().Draw(0, 0, Panel()->SceneBitmap());
    for (int y = 0; y < shown.Height(); y += 3)
        for (int x = 0; x < shown.Width(); x += 3) ASSERT_EQ(shown.PixelRGB(x, y), drawn.PixelRGB(x, y)) << x << ", " << y;
    // The last of the 39 connections has index 38, which is kGens - 2. Its end point must have the
    // line colour in the window, so the single drawing cannot have come before the last connection
    // was added.
    const KWPatcherConnection* last = Panel()->Connections(kGens - 2);
    EXPECT_EQ(shown.PixelRGB(last->EndPoint.x, last->EndPoint.y), plat::ColorToPixel(clWindowText));
}

TEST_F(PatchWindowTest, DeletingFromTheViewTakesTheContraptionsAndConnectionsOutOfThePatch) {
    SWContraption* a = NewAt(20, 20, "TestGen");
    SWContraption* b = NewAt(20, 120, "TestGen");
    SWContraption* out = NewAt(150, 120, "SoundOut");
    // a feeds b, and b feeds both inlets of out. Removing b later must therefore take connections
    // that are kept in another contraption, not just those that b holds itself.
    Join(a, 0, b, 0);
    Join(b, 0, out, 0);
    Join(b, 0, out, 1);
    ASSERT_EQ(Panel()->ConnectionCount(), 3);

    // A connection alone.
    Panel()->SelectOnlyConnection(Panel()->Connections(0));
    f->EditMenu->Click();
    EXPECT_TRUE(f->ClearItem->Enabled());
    EXPECT_FALSE(f->CutItem->Enabled()) << "no box selected";
    f->ClearItemClick(nullptr);
    EXPECT_EQ(Panel()->ConnectionCount(), 2);
    // The view has lost the line, and the patch must have lost it too. b received that connection,
    // so it is b that now has none; the two from b to out are still there.
    EXPECT_EQ(b->GetConnectionCount(), 0);

    // A box with its connections, by the view's own Delete key.
    Panel()->SelectOnly(b->GetNode());
    // Only b is selected, yet both remaining connections go with it, because they start at b. The
    // count on out is checked as well, since out is the one that kept them.
    testwin::SendKey(Panel(), Qt::Key_Delete);
    EXPECT_EQ(doc->GetContraptionCount(), 2);
    EXPECT_EQ(Panel()->NodeCount(), 2);
    EXPECT_EQ(Panel()->ConnectionCount(), 0);
    EXPECT_EQ(out->GetConnectionCount(), 0);

    Panel()->SelectOnly(out->GetNode());
    f->ClearItemClick(nullptr);
    EXPECT_FALSE(RealTimeEngine->HasSoundOut());
    EXPECT_TRUE(NewAt(100, 100, "SoundOut")) << "the port is free again";
}

namespace {

// A patch of the window's own types and SoundIn: SoundIn into a generator that feeds a loop of
// three; a hub that mixes five sources (one of them twice, apart), among them a generator that
// feeds itself; SoundOut hearing the hub and two of the loop.
struct PatchPlan {
    // One box of the plan. The gain is applied only to boxes of type TestGen, so the 0 given for
    // SoundIn and SoundOut has no effect.
    struct Box {
        const char* type;
        const char* name;
        double gain;
        int x, y;
    };
    // One connection of the plan. Tests refer to it by its index in the list below, counted from
    // 0.
    struct Line {
        const char *source;
        int outlet;
        const char* destination;
        int inlet;
    };
    std::vector<Box> boxes = {
        {"SoundIn", "SoundIn", 0, 20, 20},        {"TestGen", "TestGen_1", 0.5, 20, 80},
        {"TestGen", "TestGen_2", 0.25, 120, 80},  {"TestGen", "TestGen_3", 0.75, 220, 80},
        {"TestGen", "TestGen_4", 0.125, 320, 80}, {"TestGen", "TestGen_5", 0.375, 120, 160},
        {"TestGen", "TestGen_6", 0.625, 320, 20}, {"SoundOut", "SoundOut", 0, 120, 240},
    };
    std::vector<Line> lines = {
        {"SoundIn", 0, "TestGen_1", 0},   {"SoundIn", 1, "TestGen_5", 0},   {"TestGen_1", 0, "TestGen_2", 0},
        {"TestGen_2", 0, "TestGen_3", 0}, {"TestGen_3", 0, "TestGen_4", 0}, {"TestGen_4", 0, "TestGen_2", 0},
        {"TestGen_1", 0, "TestGen_5", 0}, {"TestGen_4", 0, "TestGen_5", 0}, {"TestGen_6", 0, "TestGen_6", 0},
        {"TestGen_6", 0, "TestGen_5", 0}, {"TestGen_1", 0, "TestGen_5", 0}, {"TestGen_5", 0, "SoundOut", 0},
        {"TestGen_3", 0, "SoundOut", 1},  {"TestGen_2", 0, "SoundOut", 1},
    };
};

}  // namespace

// Deleting a selection from the view (the selected lines, then the selected boxes) leaves
// the patch that is built without them: the same contraptions and connections in the same
// order, the same processing order and loop limiters, the same sound block by block, and a
// view that shows just that. The order is rebuilt once for the whole selection and the view
// drawn once.
class DeleteSelectionTest : public PatchWindowTest {
protected:
    // SoundIn has to be registered before the first Build, which creates boxes by the name of
    // their type. The base set-up runs first, so the window and document exist by then.
    void SetUp() override {
        PatchWindowTest::SetUp();
        SWContraptionFactory::Instance().RegisterMaker(soundIn_);
    }

    // The plan in the window, without some boxes and lines, as a user would have built it.
    void Build(const std::vector<std::string>& withoutBoxes, const std::vector<int>& withoutLines) {
        // New asks about unsaved changes only when the document is modified, so the answer No is
        // queued only then. This is what lets one test call Build again after it has changed the
        // patch.
        if (doc->IsModified()) messages_.Answer(plat::MsgResult::No);
        f->FileNewItemClick(nullptr);
        auto gone = [&](const std::string& name) {
            return std::find(withoutBoxes.begin(), withoutBoxes.end(), name) != withoutBoxes.end();
        };
        for (const PatchPlan::Box& b : plan_.boxes) {
            if (gone(b.name)) continue;
            // The name is passed in, not left to the document. If TestGen_3 is left out, the next
            // generator must still be TestGen_4, or the text and the order could not be compared
            // with those of a patch from which TestGen_3 was deleted.
            SWContraption* c = doc->CreateContraptionByType(b.type, b.name);
            ASSERT_TRUE(c) << b.name;
            ASSERT_EQ(c->GetName(), b.name);
            if (std::string(b.type) == "TestGen") patchtest::Gen(c).gain.SetValue(b.gain);
            c->SetPosition(b.x, b.y);
        }
        // k runs over the whole plan, skipped lines included, so the indices in withoutLines keep
        // their meaning whatever else is left out.
        for (int k = 0; k < int(plan_.lines.size()); ++k) {
            const PatchPlan::Line& l = plan_.lines[size_t(k)];
            // A line also goes when the box at either end is left out, as it does when that box is
            // deleted. The test must come before Connect, which needs both contraptions to exist.
            if (gone(l.source) || gone(l.destination) ||
                std::find(withoutLines.begin(), withoutLines.end(), k) != withoutLines.end())
                continue;
            ASSERT_TRUE(doc->Connect(*Find(l.source), l.outlet, *Find(l.destination), l.inlet));
        }
        // The contraptions and connections were made through the document, past the view, so the
        // view is built from the patch now. The selection is cleared afterwards because Observe
        // records which boxes are selected, and the cases add to an empty selection.
        f->RebuildPatcher();
        Panel()->ClearSelection();
    }
    SWContraption* Find(const std::string& name) const {
        return SWContraptionFactory::Instance().FindContraption(name);
    }
    // The view's line for a line of the plan: the first of its kind, as the patch's first.
    KWPatcherConnection* ViewLine(int k) const {
        const PatchPlan::Line& l = plan_.lines[size_t(k)];
        for (int i = 0; i < Panel()->ConnectionCount(); ++i) {
            KWPatcherConnection* c = Panel()->Connections(i);
            if (c->FromNode == Find(l.source)->GetNode() && c->OutletIndex == l.outlet &&
                c->ToNode == Find(l.destination)->GetNode() && c->InletIndex == l.inlet)
                return c;
        }
        return nullptr;
    }

    // Everything the patch holds and does, to compare with another.
    struct Outcome {
        std::string text;  // contraptions, connections, places, as saved
        // The processing order as names, the active loop limiters as "name:outlet", and the view's
        // boxes and lines as text. Strings are used because the two patches compared are different
        // objects, so pointers would never match.
        std::vector<std::string> order, limiters, view;
        // Samples of the inlets and outlets of the contraptions that run, block after block in
        // patch order. It stays empty when nothing is scheduled.
        std::vector<float> sound;
    };
    // Collects what two patches must have in common, and on the way checks that the view agrees
    // with the patch it shows. It processes three blocks and clears the signal memory, so it is
    // not a passive look: the counters and selection a test cares about have to be read before it
    // is called.
    Outcome Observe() {
        Outcome o;
        o.text = doc->WriteToString();
        MGDynSigContext& ctx = doc->GetContext();
        for (MGDynSigPipe* p : ctx.GetUpdateList()) o.order.push_back(p->GetOwner()->GetName());
        for (const MGDynSigContext::OutletLimiter* l : ctx.GetActiveLimiters())
            o.limiters.push_back(l->sourcePipe->GetOwner()->GetName() + ":" + std::to_string(l->outletIndex));
        for (int i = 0; i < Panel()->NodeCount(); ++i) {
            const KWPatcherNode* n = Panel()->Nodes(i);
            // For example "TestGen_1 20,80 5": the caption, the place and the number of lines at
            // the box, then " selected" if it is. A line left attached to a box after its other
            // end was deleted would show in that number.
            o.view.push_back(n->Caption + " " + std::to_string(n->Left) + "," + std::to_string(n->Top) + " " +
                             std::to_string(n->Connections.size()) + (n->Selected ? " selected" : ""));
            EXPECT_EQ(n->Data, Find(n->Caption));
        }
        for (int i = 0; i < Panel()->ConnectionCount(); ++i) {
            const KWPatcherConnection* c = Panel()->Connections(i);
            o.view.push_back(c->FromNode->Caption + ":" + std::to_string(c->OutletIndex) + ">" + c->ToNode->Caption +
                             ":" + std::to_string(c->InletIndex));
        }
        // Each connection is kept once, by its destination, so the sum over the contraptions is
        // the number of connections in the patch. The view must show the same number of lines.
        int lines = 0;
        for (int i = 0; i < doc->GetContraptionCount(); ++i) lines += doc->GetContraption(i)->GetConnectionCount();
        EXPECT_EQ(Panel()->ConnectionCount(), lines) << "the view shows every connection of the patch";
        // A few blocks from memories alike, what every contraption that runs reads and writes.
        ctx.ClearMemory();
        // More than one block is needed because the patch has feedback: what a block leaves behind
        // is heard in the next. A limiter placed elsewhere in the loop, or another processing
        // order, can therefore show up in later blocks even if the first is alike.
        for (int block = 0; block < 3; ++block) {
            doc->ProcessBlock();
            for (int i = 0; i < doc->GetContraptionCount(); ++i) {
                MGDynSigPipe* p = doc->GetContraption(i)->GetProcessor();
                // A contraption that is not scheduled is not processed, so its signals say nothing
                // about the patch and are left out. Without SoundOut this skips all of them, and
                // the list of samples stays empty.
                if (!ctx.IsScheduled(p)) continue;
                for (int k = 0; k < p->GetInletCount(); ++k)
                    o.sound.insert(o.sound.end(), p->InletSignal(k).Data(), p->InletSignal(k).Data() + MGBlockSize);
                for (int k = 0; k < p->GetOutletCount(); ++k)
                    o.sound.insert(o.sound.end(), p->OutletSignal(k).Data(), p->OutletSignal(k).Data() + MGBlockSize);
            }
        }
        return o;
    }

    testkit::PinnedSecond second_{1234567};  // the loop limiters' dither starts alike
    enginekit::PortMaker soundIn_{"SoundIn", enginekit::Port::SoundIn, 0};
    PatchPlan plan_;
};

TEST_F(DeleteSelectionTest, LeavesThePatchBuiltWithoutTheSelection) {
    struct Case {
        const char* name;
        std::vector<int> lines;          // selected first, in this order
        std::vector<std::string> boxes;  // then these
    };
    // The numbers are indices into the plan's lines. In the second case, for instance, 5 is the
    // connection from TestGen_4 to TestGen_2. Only the fourth case removes SoundOut, so it is the
    // one whose patches are silent.
    const std::vector<Case> cases = {
        {"part of the feedback loop", {}, {"TestGen_3"}},
        {"the loop-closing line and the pipe that feeds itself", {5}, {"TestGen_6"}},
        {"the pooled SoundIn and a loop member", {}, {"SoundIn", "TestGen_4"}},
        {"the pooled SoundOut, with a line into it", {13}, {"SoundOut"}},
        {"lines alone: one of two alike, and a line into SoundOut", {6, 12}, {}},
        {"the hub and the boxes feeding it, picked last first", {}, {"TestGen_6", "TestGen_5", "TestGen_1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Build({}, {});
        ASSERT_EQ(Panel()->ConnectionCount(), int(plan_.lines.size()));
        // A condition of the test, not its result: the whole plan must have feedback that needs a
        // limiter. Otherwise the comparison of limiters below could pass with nothing on either
        // side.
        ASSERT_FALSE(doc->GetContext().GetActiveLimiters().empty());
        for (int k : c.lines) {
            ASSERT_TRUE(ViewLine(k)) << k;
            // SelectConnection and SelectNode add to the selection, so the order of these calls is
            // the order in which things were picked. The last case relies on it by naming its
            // boxes from the highest number down.
            Panel()->SelectConnection(ViewLine(k));
        }
        for (const std::string& name : c.boxes) Panel()->SelectNode(Find(name)->GetNode());
        // The Edit commands act on whatever has the focus. Without this, Delete could go to a text
        // control instead of the selected boxes.
        Panel()->SetFocus();
        const long rebuilds = MGDynSigContextProbe::Rebuilds(doc->GetContext());
        const long renders = KWPatcherPanelProbe::SceneRenders(*Panel());
        f->ClearItemClick(nullptr);
        // At most one rebuild is allowed for the whole selection, while the view must be drawn
        // exactly once, as it has certainly changed. Both counts are taken after the selection was
        // made, so drawing the highlights is not included.
        EXPECT_LE(MGDynSigContextProbe::Rebuilds(doc->GetContext()) - rebuilds, 1);
        EXPECT_EQ(KWPatcherPanelProbe::SceneRenders(*Panel()) - renders, 1);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(Panel()->GetSelectedNodeCount(), 0);
        EXPECT_EQ(Panel()->GetSelectedConnectionCount(), 0);
        EXPECT_FALSE(f->ClearItem->Enabled()) << "nothing left to delete";
        const bool soundOutGone = std::find(c.boxes.begin(), c.boxes.end(), "SoundOut") != c.boxes.end();
        EXPECT_EQ(RealTimeEngine->HasSoundOut(), !soundOutGone);
        const Outcome deleted = Observe();

        // The same boxes and lines are now left out from the start. The document was modified by
        // the deletion, so Build answers the question about saving with No. The result is the
        // standard that the deletion is measured against.
        Build(c.boxes, c.lines);
        const Outcome built = Observe();
        EXPECT_EQ(deleted.text, built.text);
        EXPECT_EQ(deleted.order, built.order);
        EXPECT_EQ(deleted.limiters, built.limiters);
        EXPECT_EQ(deleted.view, built.view);
        // Ties the presence of samples to the presence of SoundOut. Without it, the comparison on
        // the next line would also pass if both patches had wrongly stopped running. That
        // comparison is exact, with no tolerance.
        EXPECT_EQ(built.sound.empty(), soundOutGone) << "without SoundOut nothing runs";
        EXPECT_TRUE(deleted.sound == built.sound) << "the same samples, block by block";
    }
}

// Select All then Delete (after a Copy), and Cut of the whole patch: nothing is left, the ports
// are free, and the clipboard, which holds the whole patch, is read once for the Edit
// commands, not once for every box and line. A paste brings the patch back whole.
TEST_F(DeleteSelectionTest, SelectAllThenDeleteOrCutLeavesAnEmptyPatchWithItsPortsFree) {
    // Counts how often the text is asked for and otherwise behaves as the clipboard in memory. It
    // shows whether the state of Paste is worked out once for a command or again for each box
    // removed.
    class CountingClipboard : public plat::MemoryClipboard {
    public:
        std::string GetText() override {
            ++reads;
            return MemoryClipboard::GetText();
        }
        int reads = 0;
    };
    for (bool cut : {false, true}) {
        SCOPED_TRACE(cut ? "cut" : "copy, then delete");
        // A new clipboard for each round, installed only for that round, so the second round
        // cannot paste what the first one copied.
        CountingClipboard clipboard;
        plat::ScopedClipboard useClipboard(clipboard);
        Build({}, {});
        Panel()->SetFocus();
        f->SelectAllItemClick(nullptr);
        ASSERT_EQ(Panel()->GetSelectedNodeCount(), int(plan_.boxes.size()));
        if (!cut) f->CopyItemClick(nullptr);
        const long rebuilds = MGDynSigContextProbe::Rebuilds(doc->GetContext());
        // Reset after the Copy, which may read the clipboard on its own account. Only reads caused
        // by the Cut or Delete count towards the one that is allowed.
        clipboard.reads = 0;
        if (cut) f->CutItemClick(nullptr);
        else f->ClearItemClick(nullptr);
        EXPECT_EQ(clipboard.reads, 1);
        EXPECT_LE(MGDynSigContextProbe::Rebuilds(doc->GetContext()) - rebuilds, 1);
        EXPECT_EQ(doc->GetContraptionCount(), 0);
        EXPECT_EQ(Panel()->NodeCount(), 0);
        EXPECT_EQ(Panel()->ConnectionCount(), 0);
        // An empty document is not enough: the signal graph keeps its own lists of pipes,
        // terminals, processing order and limiters. An entry left in one of them would refer to a
        // contraption that has been deleted.
        EXPECT_TRUE(doc->GetContext().GetAllPipes().empty());
        EXPECT_TRUE(doc->GetContext().GetTerminalPipes().empty());
        EXPECT_TRUE(doc->GetContext().GetUpdateList().empty());
        EXPECT_TRUE(doc->GetContext().GetActiveLimiters().empty());
        EXPECT_FALSE(RealTimeEngine->HasSoundOut());
        EXPECT_TRUE(soundIn_.CanCreate()) << "the pooled SoundIn is free again";
        EXPECT_FALSE(f->CutItem->Enabled());
        EXPECT_FALSE(f->ClearItem->Enabled());
        ASSERT_TRUE(f->PasteItem->Enabled());
        f->PasteItemClick(nullptr);
        // The paste also proves that both ports were really given back. If SoundIn or SoundOut
        // were still taken, that box would be left out together with its lines, and the counts
        // would fall short of the plan.
        EXPECT_EQ(doc->GetContraptionCount(), int(plan_.boxes.size()));
        EXPECT_EQ(Panel()->ConnectionCount(), int(plan_.lines.size()));
        EXPECT_TRUE(RealTimeEngine->HasSoundOut());
    }
}

TEST_F(PatchWindowTest, AConnectionThePatchRefusesIsNotDrawn) {
    SWContraption* a = NewAt(20, 20, "TestGen");
    SWContraption* b = NewAt(20, 120, "TestGen");
    auto* k = new KWPatcherConnection(a->GetNode(), 0, b->GetNode(), 5);  // b has one inlet
    bool abort = false;
    f->PatcherPanelCreateConnection(Panel(), k, abort);
    // abort is how the handler tells the panel not to take the connection over. Since nobody took
    // it, it still belongs to the test, which deletes it at the end.
    EXPECT_TRUE(abort);
    EXPECT_EQ(b->GetConnectionCount(), 0);
    delete k;
}

TEST_F(PatchWindowTest, CutAndPasteInAScrolledViewKeepThePatchsPlaces) {
    // A low window, together with a box dragged 600 pixels down to y = 700, makes the patch taller
    // than the view. The scroll bar and an offset other than zero follow from this.
    f->SetBounds(0, 0, 900, 360);
    SWContraption* a = NewAt(40, 30, "TestGen");
    SWContraption* b = NewAt(30, 90, "TestGen");
    SWContraption* far = NewAt(200, 100, "TestGen");
    Drag(far, 0, 600);
    Join(a, 0, b, 0);
    Panel()->RecomputeRange();
    ASSERT_TRUE(Panel()->VertBar().Shown());
    const std::string before = doc->WriteToString();

    for (int i = 0; i < 4; ++i) Panel()->HandleVertScroll({SB_LINEDOWN, 0});
    Panel()->HandleVertScroll({SB_ENDSCROLL, 0});
    const TPoint shift = Panel()->ScrollOffset();
    ASSERT_LT(shift.y, 0);
    // The offset is negative when scrolled down, and is added to the patch's place to get the
    // view's: a box at y = 30 is shown at 30 + shift.y. The patch itself must not notice, so its
    // text is compared too.
    EXPECT_EQ(NodePlace(a), (TPoint{40, 30 + shift.y}));
    EXPECT_EQ(doc->WriteToString(), before) << "scrolling is no change of the patch";
    // Moves by 10 to the right in the scrolled view. If the view's y were stored as it is, the
    // patch would get 30 + shift.y; it has to stay 30.
    Drag(a, 10, 0);
    EXPECT_EQ(Place(a), std::make_pair(50, 30)) << "a move is kept in the patch's coordinates";

    Panel()->ClearSelection();
    Panel()->SelectNode(a->GetNode());
    Panel()->SelectNode(b->GetNode());
    f->EditMenu->Click();
    EXPECT_TRUE(f->CutItem->Enabled());
    EXPECT_TRUE(f->CutToolButton->Enabled());
    f->CutItemClick(nullptr);
    EXPECT_EQ(doc->GetContraptionCount(), 1);
    EXPECT_EQ(Panel()->NodeCount(), 1);
    EXPECT_EQ(Panel()->ConnectionCount(), 0);
    // The offsets are the smallest x and y of the two boxes cut, in the patch's coordinates. With
    // (50, 30) and (30, 90) that gives (30, 30). The clipboard then holds the differences, (20, 0)
    // and (0, 60), and a paste adds the offsets again.
    EXPECT_EQ(f->PasteOffsetX(), 30);
    EXPECT_EQ(f->PasteOffsetY(), 30);

    const std::vector<std::string> lines = Lines(clipboard_.GetText());
    ASSERT_EQ(lines.size(), 6u) << clipboard_.GetText();
    EXPECT_EQ(lines[0], "contraptions:");
    EXPECT_EQ(lines[1].rfind("\tTestGen\tTestGen_1\t", 0), 0u);
    EXPECT_NE(lines[1].find("{ 20 0 F Z Z"), std::string::npos) << "relative to the selection: " << lines[1];
    EXPECT_NE(lines[2].find("{ 0 60 F Z Z"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[3], "connections:");
    EXPECT_EQ(lines[4], "\tTestGen_1\t0\tTestGen_2\t0");
    EXPECT_EQ(lines[5], "end");
    EXPECT_EQ(clipboard_.GetText().back(), '\n');

    // Scrolled further, the paste still lands where the boxes were in the patch.
    Panel()->HandleVertScroll({SB_LINEDOWN, 0});
    const TPoint shift2 = Panel()->ScrollOffset();
    ASSERT_NE(shift2.y, shift.y);
    f->EditMenu->Click();
    EXPECT_TRUE(f->PasteItem->Enabled());
    f->PasteItemClick(nullptr);
    ASSERT_EQ(doc->GetContraptionCount(), 3);
    // The box that was not cut is still contraption 0, so the pasted ones are 1 and 2, in the
    // order of the fragment. (30, 30) plus (20, 0) puts the first back at (50, 30), although the
    // view has been scrolled further since the cut.
    SWContraption* a2 = doc->GetContraption(1);
    SWContraption* b2 = doc->GetContraption(2);
    EXPECT_EQ(a2->GetName(), "TestGen_1") << "a free name is kept";
    EXPECT_EQ(Place(a2), std::make_pair(50, 30));
    EXPECT_EQ(Place(b2), std::make_pair(30, 90));
    EXPECT_EQ(NodePlace(b2), (TPoint{30, 90 + shift2.y}));
    ASSERT_EQ(Panel()->ConnectionCount(), 1);
    SWContraption::Connection k;
    ASSERT_TRUE(b2->GetConnection(0, k));
    EXPECT_EQ(k.source, a2);
    EXPECT_EQ(Panel()->GetSelectedNodeCount(), 2) << "the pasted boxes are the selection";
    EXPECT_EQ(Panel()->GetSelectedNode(0), a2->GetNode());

    // Copy puts the copies beside the boxes, each paste 25 pixels further.
    Panel()->SelectOnly(b2->GetNode());
    // After a Copy the originals are still there, so the first paste is already moved by 25: from
    // (30, 90) to (55, 115), then to (80, 140). After a Cut it lands on the old place. The names 1
    // to 3 are in use, so the first copy becomes TestGen_4.
    f->CopyItemClick(nullptr);
    f->PasteItemClick(nullptr);
    f->PasteItemClick(nullptr);
    ASSERT_EQ(doc->GetContraptionCount(), 5);
    EXPECT_EQ(doc->GetContraption(3)->GetName(), "TestGen_4");
    EXPECT_EQ(Place(doc->GetContraption(3)), std::make_pair(55, 115));
    EXPECT_EQ(Place(doc->GetContraption(4)), std::make_pair(80, 140));

    // Saved from the scrolled view and opened again: the same places.
    const std::string path = tmp_.Path("scrolled.swh");
    files_.Answer(path);
    f->FileSaveAsItemClick(nullptr);
    f->FileNewItemClick(nullptr);
    f->FileMenu->Click();
    f->FileReopenItem->Items(0)->Click();
    ASSERT_EQ(doc->GetContraptionCount(), 5);
    // The document opens unscrolled, so the view's places are the patch's places again. The box at
    // (200, 700) would be off by the old offset if the save had written what the view showed.
    EXPECT_EQ(Panel()->ScrollOffset(), (TPoint{0, 0}));
    EXPECT_EQ(NodePlace(doc->GetContraption(1)), (TPoint{50, 30}));
    EXPECT_EQ(NodePlace(doc->GetContraption(0)), (TPoint{200, 700}));
    EXPECT_EQ(doc->WriteToString(), ReadFile(path));
}

TEST_F(PatchWindowTest, PasteTakesLongLinesAndCarriageReturnsAndLeavesOutWhatCannotBeMade) {
    SWContraption* a = NewAt(20, 20, "TestGen");
    SWContraption* out = NewAt(20, 120, "SoundOut");
    const std::string longText(20000, 'x');
    patchtest::Gen(a).file.SetValue(longText);
    Join(a, 0, out, 0);
    Panel()->SelectAll();
    f->CopyItemClick(nullptr);
    std::string text = clipboard_.GetText();
    // Written elsewhere: CR LF line ends, a type this program lacks, a
    // connection to an inlet that does not exist.
    std::string crlf;
    // Turns each line end into CR LF. It is done before the insertions, which bring their own CR
    // LF and would otherwise get a second CR.
    for (char ch : text) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
    const std::string connections = "connections:\r\n";
    // Both insertions look for the "connections:" line. The unknown type goes in front of it,
    // among the contraptions; the connection to inlet 7 goes right behind it. The position is
    // searched for again the second time because the first insertion has moved it.
    crlf.insert(crlf.find(connections), "\tNoSuchType\tNoSuchType_1\t{ }\r\n");
    crlf.insert(crlf.find(connections) + connections.size(), "\tTestGen_1\t0\tTestGen_1\t7\r\n");
    clipboard_.SetText(crlf);

    f->PasteItemClick(nullptr);
    EXPECT_TRUE(messages_.shown().empty()) << "nothing to report";
    // Of the three contraptions in the fragment only the generator can be made: the original two
    // plus one copy. The connection to SoundOut falls away because its destination was not made,
    // and must not be attached to the SoundOut already in the patch.
    ASSERT_EQ(doc->GetContraptionCount(), 3) << "the SoundOut's port is taken: left out";
    SWContraption* copy = doc->GetContraption(2);
    EXPECT_EQ(copy->GetName(), "TestGen_2");
    EXPECT_EQ(patchtest::Gen(copy).file.GetValue(), longText) << "no line is cut short";
    EXPECT_EQ(copy->GetConnectionCount(), 0);
    EXPECT_EQ(Panel()->ConnectionCount(), 1) << "neither the connection to SoundOut nor the impossible one";
}

TEST_F(PatchWindowTest, ADamagedFragmentIsRefusedAndThePatchStaysAsItWas) {
    SWContraption* a = NewAt(20, 20, "TestGen");
    Panel()->SelectOnly(a->GetNode());
    f->CopyItemClick(nullptr);
    const std::string good = clipboard_.GetText();
    // Index 0 is the "contraptions:" header, so index 1 is the one contraption copied. It serves
    // as a good line to build damaged fragments around.
    const std::string line = Lines(good)[1];
    // In the first three cases a readable contraption comes before the damage. A paste that added
    // things as it read them would leave that box behind, which the comparison with the text from
    // before would show. why is a part of the message that tells one reason from another.
    struct Case {
        const char* what;
        std::string text;
        const char* why;
    } cases[] = {
        {"no end", "contraptions:\n" + line + "\nconnections:\n", "ends before"},
        {"values that cannot be read", "contraptions:\n" + line + "\n\tTestGen\tTestGen_5\t{ 0.5, oops }\nend\n",
         "values of TestGen_5"},
        {"a connection that cannot be read", "contraptions:\n" + line + "\nconnections:\n\tTestGen_1\tzero\tX\t0\nend\n",
         "connection"},
        {"a line without names", "contraptions:\n\t\nend\n", "names no type"},
    };
    const std::string before = doc->WriteToString();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        messages_.clear();
        clipboard_.SetText(c.text);
        f->PasteItemClick(nullptr);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].caption, "Sablewire");
        // rfind with start 0 can match only at the beginning, so this checks that the message
        // starts with the sentence; the reason follows it.
        EXPECT_EQ(messages_.shown()[0].text.rfind("The clipboard's patch cannot be pasted: ", 0), 0u);
        EXPECT_NE(messages_.shown()[0].text.find(c.why), std::string::npos) << messages_.shown()[0].text;
        EXPECT_EQ(doc->WriteToString(), before);
        EXPECT_EQ(Panel()->NodeCount(), 1);
    }
    clipboard_.SetText(good);
    f->PasteItemClick(nullptr);
    // The refused fragments had a generator that needed a new name. If a refusal kept that name
    // reserved, this good paste would get a higher number than 2.
    EXPECT_EQ(doc->GetContraption(1)->GetName(), "TestGen_2") << "the names tried are free again";
}

// A patch saved with its editors open opens them as showing each in turn does: every one
// open where it was, in the same order in the pane, the last in front, and the pane scrolled
// alike (placed as one batch, the pane scrolls once).
TEST_F(PatchWindowTest, APatchOpensItsEditorsAsShowingEachInTurnDoes) {
    // Editors down and across the pane and back near its start: (left, top) in its content.
    const std::vector<TPoint> places = {{0, 0}, {400, 300}, {0, 1200}, {800, 2000}, {30, 60}, {200, 900}, {10, 1500}};
    // h and v are the pane's scroll positions, order is the list of open editors, and stacking is
    // the same editors from back to front. The bounds are relative to the visible part of the
    // pane, so they mean something only together with h and v.
    struct Seen {
        int h = 0, v = 0;
        std::vector<std::string> order, stacking;
        std::vector<TRect> bounds;
    };
    auto seen = [this] {
        Seen s;
        s.h = f->ScrollBox->HorzScrollBar().Position();
        s.v = f->ScrollBox->VertScrollBar().Position();
        for (TContraptionForm* e : TContraptionForm::Editors()) {
            s.order.push_back(e->GetContraption()->GetName());
            s.bounds.push_back(e->BoundsRect());
        }
        // Qt keeps a widget's children in stacking order and moves one to the end of the list when
        // it is raised. The last name is thus the editor in front.
        for (QObject* o : f->ScrollBox->children())
            if (auto* e = dynamic_cast<TContraptionForm*>(o)) s.stacking.push_back(e->GetContraption()->GetName());
        return s;
    };
    for (std::size_t i = 0; i < places.size(); ++i) {
        SWContraption* c = NewAt(20, 20 + 40 * static_cast<int>(i), "Probe");
        ASSERT_TRUE(c);
        // The position is given as top, then left, so y comes before x. Swapped, the editor meant
        // for (400, 300) would open at (300, 400).
        c->GetFormState().SetEditorPosition(places[i].y, places[i].x);
        c->ShowForm();
    }
    const Seen oneByOne = seen();
    ASSERT_EQ(oneByOne.order.size(), places.size());
    ASSERT_GT(oneByOne.v, 0) << "the pane scrolled on the way";
    const std::string path = tmp_.Path("editors.swh");
    files_.Answer(path);
    f->FileSaveAsItemClick(nullptr);
    f->FileNewItemClick(nullptr);
    // New must close the editors and scroll the pane back to the start. Otherwise the open would
    // begin from the scroll position it is supposed to reach by itself, and the comparison would
    // prove little.
    EXPECT_TRUE(TContraptionForm::Editors().empty());
    EXPECT_EQ(f->ScrollBox->VertScrollBar().Position(), 0);
    files_.Answer(path);
    f->FileOpenItemClick(nullptr);
    const Seen opened = seen();
    EXPECT_EQ(opened.h, oneByOne.h);
    EXPECT_EQ(opened.v, oneByOne.v);
    EXPECT_EQ(opened.order, oneByOne.order);
    EXPECT_EQ(opened.stacking, oneByOne.stacking);
    // The second condition keeps the index within the list if fewer editors came back: the EXPECT
    // on the order reports that but does not stop the test. Adding the scroll position to the
    // visible place must give the content place again, for instance Top + v = 1200 for the third
    // editor.
    for (std::size_t i = 0; i < places.size() && i < opened.bounds.size(); ++i) {
        EXPECT_EQ(opened.bounds[i], oneByOne.bounds[i]) << oneByOne.order[i];
        EXPECT_EQ(opened.bounds[i].Left + opened.h, places[i].x) << oneByOne.order[i];
        EXPECT_EQ(opened.bounds[i].Top + opened.v, places[i].y) << oneByOne.order[i];
    }
}

TEST_F(PatchWindowTest, ACopiedEditorOpensWithItsPaste) {
    SWContraption* p = NewAt(20, 20, "Probe");
    // A double click arrives as press, release, double click, release, and the whole sequence is
    // played. The point (25, 25) lies inside the box placed at (20, 20).
    Panel()->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 25, 25);
    Panel()->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 25, 25);
    Panel()->SimulateMouse(QEvent::MouseButtonDblClick, mbLeft, 0, 25, 25);
    Panel()->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 25, 25);
    ASSERT_TRUE(p->GetFormState().GetForm()) << "a double click opens the editor";
    Panel()->SelectOnly(p->GetNode());
    f->CopyItemClick(nullptr);
    f->PasteItemClick(nullptr);
    ASSERT_EQ(doc->GetContraptionCount(), 2);
    // The fragment carries the editor's open state along with the values, so the copy opens its
    // own editor without being asked. The copy was made while the original's editor was open.
    EXPECT_TRUE(doc->GetContraption(1)->GetFormState().GetForm());
}

TEST_F(PatchWindowTest, WithATextControlFocusedTheEditCommandsWorkOnItsText) {
    TEdit& edit = f->TempoNumberEdit->Edit();
    edit.SetFocus();
    // The focus is on the Qt line edit inside the control, not on the control itself. This is an
    // ASSERT because with the focus elsewhere the commands below would work on the patch.
    ASSERT_EQ(plat::FocusedWidget(), static_cast<QWidget*>(edit.LineEdit()));
    edit.SelectAll();
    f->EditMenu->Click();
    EXPECT_TRUE(f->CopyItem->Enabled());
    EXPECT_TRUE(f->ClearItem->Enabled());
    EXPECT_TRUE(f->SelectAllItem->Enabled());
    f->CopyItemClick(nullptr);
    EXPECT_EQ(clipboard_.GetText(), "120.0");
    f->CutItemClick(nullptr);
    EXPECT_EQ(edit.Text(), "");
    EXPECT_TRUE(f->UndoItem->Enabled());
    EXPECT_TRUE(f->PasteItem->Enabled()) << "any text can go into an edit";
    f->UndoItemClick(nullptr);
    EXPECT_EQ(edit.Text(), "120.0");
    clipboard_.SetText("9");
    // An empty selection behind the first character: pasting 9 there turns 120.0 into 190.0. Had
    // the text still been selected, the paste would have replaced it.
    edit.SetSel(1, 1);
    f->PasteItemClick(nullptr);
    EXPECT_EQ(edit.Text(), "190.0");
    f->SelectAllItemClick(nullptr);
    f->ClearItemClick(nullptr);
    EXPECT_EQ(edit.Text(), "");
    EXPECT_FALSE(f->CutItem->Enabled());
    EXPECT_EQ(doc->GetContraptionCount(), 0);

    // Back on the patch: Paste wants a fragment.
    Panel()->SetFocus();
    f->EditMenu->Click();
    // The clipboard still holds the plain text 9. That could go into an edit a moment ago, but it
    // is no patch fragment, so the same command is now off. What is enabled depends on the focus
    // and the clipboard together.
    EXPECT_FALSE(f->PasteItem->Enabled());
    EXPECT_FALSE(f->PasteToolButton->Enabled());
    EXPECT_FALSE(f->CopyItem->Enabled());
    EXPECT_FALSE(f->UndoItem->Enabled());
    EXPECT_FALSE(f->UndoToolButton->Enabled());
}

// ---------------------------------------------------------------------------
// The document's questions

namespace {

// The order has to match the list of names in Name, which uses the value as an index.
enum class Command { New, Open, Reopen, Close };
struct Question {
    Command command;
    MsgResult answer;
};

// Builds the last part of the test's name, such as OpenCancel. The names must differ and contain
// only characters that the test framework accepts, so they are made of plain words.
std::string Name(const ::testing::TestParamInfo<Question>& p) {
    const char* c[] = {"New", "Open", "Reopen", "Close"};
    const char* a = p.param.answer == MsgResult::Yes ? "Yes" : p.param.answer == MsgResult::No ? "No" : "Cancel";
    return std::string(c[static_cast<int>(p.param.command)]) + a;
}

}  // namespace

class SaveQuestionTest : public PatchWindowTest, public ::testing::WithParamInterface<Question> {};

TEST_P(SaveQuestionTest, YesSavesNoDropsAndCancelKeepsEverything) {
    const Question q = GetParam();
    const std::string mine = tmp_.Path("mine.swh"), other = tmp_.Path("other.swh");
    NewAt(20, 20, "TestGen");
    // Two documents are needed: other.swh, left behind so that it becomes a recent file, and
    // mine.swh, which stays open. The SoundOut added after saving is the unsaved change. The file
    // then holds one box and the document two, which tells kept changes from dropped ones.
    files_.Answer(other);
    f->FileSaveAsItemClick(nullptr);
    f->FileNewItemClick(nullptr);  // other.swh becomes a recent file
    NewAt(30, 30, "TestGen");
    files_.Answer(mine);
    f->FileSaveAsItemClick(nullptr);
    const std::string savedMine = ReadFile(mine);
    NewAt(60, 60, "SoundOut");  // the change in question
    const std::string changed = doc->WriteToString();
    ASSERT_TRUE(doc->IsModified());
    const std::size_t asked = files_.requests().size();

    messages_.Answer(q.answer);
    // Only Open shows a file dialog. With Cancel this name must remain unused, because the
    // question comes before the dialog; the count of requests checks that below.
    if (q.command == Command::Open) files_.Answer(other);
    switch (q.command) {
        case Command::New: f->FileNewItemClick(nullptr); break;
        case Command::Open: f->FileOpenItemClick(nullptr); break;
        case Command::Reopen:
            f->FileMenu->Click();
            // mine.swh has been saved but not left, so the newest recent file is still other.swh.
            // After the command has replaced the document, mine.swh moves to that place.
            ASSERT_EQ(f->RecentFiles().Entry(0), other);
            f->FileReopenItem->Items(0)->Click();
            break;
        case Command::Close: f->Close(); break;
    }
    const auto shown = messages_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Sablewire");
    EXPECT_EQ(shown[0].text, "The current document has been modified.\n\nDo you want to save the changes?");
    EXPECT_EQ(shown[0].buttons, plat::MsgButtons::YesNoCancel);
    EXPECT_EQ(shown[0].icon, plat::MsgIcon::Question);

    // Yes must have written the change before the document was replaced; No and Cancel must leave
    // the file as it was last saved.
    EXPECT_EQ(ReadFile(mine), q.answer == MsgResult::Yes ? changed : savedMine);
    if (q.answer == MsgResult::Cancel) {
        EXPECT_TRUE(MainForm) << "the window stays";
        EXPECT_EQ(SWDocument::Instance(), doc);
        EXPECT_EQ(doc->GetPath(), mine);
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->WriteToString(), changed);
        EXPECT_EQ(Panel()->NodeCount(), 2);
        EXPECT_TRUE(RealTimeEngine->HasSoundOut());
        EXPECT_EQ(f->Caption(), "mine - Sablewire");
        EXPECT_EQ(files_.requests().size(), asked) << "no file was asked for";
        return;
    }
    if (q.command == Command::Close) {
        EXPECT_EQ(SWDocument::Instance(), nullptr) << "the document went with the window";
        // Closing the window has destroyed the document, so the fixture's pointer must not be used
        // again. The checks below read the document and are skipped.
        doc = nullptr;
        return;
    }
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(doc->GetPath(), q.command == Command::New ? "" : other);
    // other.swh was saved with one generator, so one box is shown. Two would mean that the boxes
    // of mine.swh were still there.
    EXPECT_EQ(Panel()->NodeCount(), q.command == Command::New ? 0 : 1);
    EXPECT_EQ(f->RecentFiles().Entry(0), mine) << "the document left";
}

// The full grid of four commands and three answers, twelve runs, so that no command treats an
// answer in a way of its own.
INSTANTIATE_TEST_SUITE_P(
    Commands, SaveQuestionTest,
    ::testing::Values(Question{Command::New, MsgResult::Cancel}, Question{Command::New, MsgResult::No},
                      Question{Command::New, MsgResult::Yes}, Question{Command::Open, MsgResult::Cancel},
                      Question{Command::Open, MsgResult::No}, Question{Command::Open, MsgResult::Yes},
                      Question{Command::Reopen, MsgResult::Cancel}, Question{Command::Reopen, MsgResult::No},
                      Question{Command::Reopen, MsgResult::Yes}, Question{Command::Close, MsgResult::Cancel},
                      Question{Command::Close, MsgResult::No}, Question{Command::Close, MsgResult::Yes}),
    Name);

TEST_F(PatchWindowTest, AMissingOrDamagedFileSaysWhyAndNeverTakesTheOpenPatchsPlaceUnseen) {
    NewAt(20, 20, "TestGen");
    const std::string mine = tmp_.Path("mine.swh");
    files_.Answer(mine);
    f->FileSaveAsItemClick(nullptr);
    const std::string text = doc->WriteToString();

    // Missing, or no document at all: the open patch stays.
    const std::string gone = tmp_.Path("gone.swh"), junk = tmp_.Path("junk.swh");
    std::ofstream(junk) << "hello\n";
    for (const std::string& path : {gone, junk}) {
        SCOPED_TRACE(path);
        messages_.clear();
        files_.Answer(path);
        f->FileOpenItemClick(nullptr);
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(doc->GetPath(), mine);
        EXPECT_EQ(doc->WriteToString(), text);
        EXPECT_EQ(Panel()->NodeCount(), 1);
        EXPECT_EQ(f->Caption(), "mine - Sablewire");
    }
    // The messages are cleared at the start of each round, so this one comes from the last round,
    // the file that holds only "hello".
    EXPECT_NE(messages_.shown()[0].text.find("not a Sablewire document"), std::string::npos);
    messages_.clear();
    // A missing file can get into the list only by being added here. The menu is opened afterwards
    // so that its items include the new entry, which comes first.
    f->RecentFiles().Add(gone);
    f->FileMenu->Click();
    f->FileReopenItem->Items(0)->Click();
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].text, "An error occurred while opening the document.\n" + gone + "\n" +
                                             std::strerror(ENOENT))
        << "the message names the file";
    EXPECT_EQ(doc->GetPath(), mine);

    // Read in part: what could be read shows, untitled, so that no save
    // replaces the file it came from.
    std::string damaged = text;
    // The new line opens a brace that is never closed, placed among the contraptions. What was
    // saved before it is still sound, so the file can be read in part.
    damaged.insert(damaged.find("connections:"), "\tTestGen\tTestGen_9\t{ bad\n");
    std::ofstream(mine, std::ios::trunc) << damaged;
    // The second box shows whether a revert took place: after the answer No there are still two.
    NewAt(100, 100, "TestGen");
    messages_.clear();
    messages_.Answer(MsgResult::No);
    f->FileRevertItemClick(nullptr);
    EXPECT_EQ(doc->GetContraptionCount(), 2) << "not reverted";
    messages_.clear();
    messages_.Answer(MsgResult::Yes);
    f->FileRevertItemClick(nullptr);
    // The first message is the question whether to revert, the second the report on what could not
    // be read. The document is untitled afterwards, although a revert normally keeps its path.
    ASSERT_EQ(messages_.shown().size(), 2u);
    EXPECT_EQ(messages_.shown()[0].text, SableDocDialogs::kRevertText);
    EXPECT_EQ(messages_.shown()[0].buttons, plat::MsgButtons::YesNo);
    EXPECT_NE(messages_.shown()[1].text.find("damaged"), std::string::npos);
    EXPECT_TRUE(doc->IsUntitled());
    EXPECT_EQ(f->Caption(), "Untitled - Sablewire");
    EXPECT_EQ(Panel()->NodeCount(), doc->GetContraptionCount());
    // How much of a damaged file survives is left open here; at least the generator before the
    // damage must. The view has to show the same number of boxes as the patch, however many that
    // is.
    EXPECT_GE(doc->GetContraptionCount(), 1);
    const std::size_t asked = files_.requests().size();
    f->FileSaveItemClick(nullptr);
    // No answer is queued, so the dialog is asked for but no file gets written. The document has
    // lost its path, which leaves the damaged file as it is for the user to repair.
    ASSERT_EQ(files_.requests().size(), asked + 1) << "Save asks for a name";
    EXPECT_EQ(ReadFile(mine), damaged) << "the file read in part is left alone";
}

// A document the user made read-only (mode 0444) in a folder that could take a new file is
// not replaced: Save, Ctrl+S and Save As refuse as a plain write would, also for root, who
// could write it, and the file stays byte for byte with its mode. Made writable, it is
// replaced as before; in a read-only folder a save fails as before, except for root.
TEST_F(PatchWindowTest, ADocumentMadeReadOnlyIsNotReplaced) {
    namespace fs = std::filesystem;
    NewAt(20, 20, "TestGen");
    const std::string path = tmp_.Path("kept.swh"), other = tmp_.Path("other.swh");
    files_.Answer(path);
    f->FileSaveAsItemClick(nullptr);
    ASSERT_FALSE(doc->IsModified());
    const std::string kept = ReadFile(path);
    fs::permissions(path, fs::perms(0444));
    std::ofstream(other) << "someone else's\n";
    fs::permissions(other, fs::perms(0444));
    // Lists the documents and also names that go on after ".swh.", the form a temporary file
    // beside a document would have. It is sorted because a folder is listed in no fixed order.
    auto names = [&] {
        std::vector<std::string> n;
        for (const auto& e : fs::directory_iterator(tmp_.path()))
            if (e.path().extension() == ".swh" || e.path().filename().string().find(".swh.") != std::string::npos)
                n.push_back(e.path().filename().string());
        std::sort(n.begin(), n.end());
        return n;
    };
    const std::string refusal = std::string("An error occurred while saving the document.\n") + std::strerror(EACCES);
    struct Case {
        const char* what;
        std::function<void()> command;
    };
    const Case cases[] = {
        {"Save", [&] { f->FileSaveItemClick(nullptr); }},
        {"Ctrl+S", [&] { EXPECT_TRUE(f->MainMenu->PerformShortCut("Ctrl+S")); }},
        {"Save As, the same file", [&] { files_.Answer(path); f->FileSaveAsItemClick(nullptr); }},
        {"Save As, another read-only file", [&] { files_.Answer(other); f->FileSaveAsItemClick(nullptr); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A further box in each round, so there is something to save. The document stays modified
        // after a refusal, which the checks below confirm, along with its path and caption.
        NewAt(40, 120, "TestGen");
        ASSERT_TRUE(doc->IsModified());
        messages_.clear();
        c.command();
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].caption, "Sablewire");
        EXPECT_EQ(messages_.shown()[0].text, refusal);
        EXPECT_EQ(ReadFile(path), kept);
        EXPECT_EQ(ReadFile(other), "someone else's\n");
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(0444));
        EXPECT_EQ(fs::status(other).permissions(), fs::perms(0444));
        EXPECT_EQ(names(), (std::vector<std::string>{"kept.swh", "other.swh"})) << "no temporary file is left";
        EXPECT_TRUE(doc->IsModified());
        EXPECT_EQ(doc->GetPath(), path);
        EXPECT_EQ(f->Caption(), "kept - Sablewire");
    }

    // Writable again: replaced, its mode kept.
    fs::permissions(path, fs::perms(0640));
    messages_.clear();
    f->FileSaveItemClick(nullptr);
    EXPECT_TRUE(messages_.shown().empty());
    EXPECT_FALSE(doc->IsModified());
    EXPECT_EQ(ReadFile(path), doc->WriteToString());
    // The text must differ from the old file, as four boxes were added in the meantime. Otherwise
    // a save that did nothing could look like a success.
    EXPECT_NE(ReadFile(path), kept);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));

    // A writable file in a folder that takes no new file: the save cannot be made beside it.
    const fs::path shut = tmp_.path() / "shut";
    fs::create_directories(shut);
    const std::string inside = (shut / "in.swh").string();
    std::ofstream(inside) << "inside\n";
    fs::permissions(shut, fs::perms(0555));
    // Makes the folder writable again when the test ends, also when an ASSERT leaves it early.
    // Without this the temporary folder could not be emptied by an ordinary user.
    struct Reopen {
        fs::path folder;
        ~Reopen() { fs::permissions(folder, fs::perms(0755)); }
    } reopen{shut};
    NewAt(60, 200, "TestGen");
    messages_.clear();
    files_.Answer(inside);
    f->FileSaveAsItemClick(nullptr);
    // The superuser is not held back by a folder's mode, so the same command succeeds there. The
    // test follows the account it runs under instead of demanding one result.
    if (geteuid() == 0) {
        // Root may write into any folder, as before.
        EXPECT_TRUE(messages_.shown().empty());
        EXPECT_EQ(doc->GetPath(), inside);
        EXPECT_EQ(ReadFile(inside), doc->WriteToString());
    } else {
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].text, refusal);
        EXPECT_EQ(ReadFile(inside), "inside\n");
        EXPECT_EQ(doc->GetPath(), path);
    }
}

TEST_F(PatchWindowTest, TheDocumentKeepsThePanesAndTheFileDialogsAskAsTheyShould) {
    NewAt(20, 20, "TestGen");
    f->Panel2->SetWidth(300);
    // Before any document's folder is known, a new document's first save starts in the
    // user's documents folder, not in the program's.
    std::filesystem::create_directories(tmp_.path() / "Documents");
    testkit::ScopedEnv documents("XDG_DOCUMENTS_DIR", tmp_.Path("Documents"));
    SetLastDocumentDir("");
    // No file name is queued, so nothing is saved. The call is made only to see which folder the
    // dialog is asked to start in.
    f->FileSaveItemClick(nullptr);
    ASSERT_FALSE(files_.requests().empty());
    EXPECT_EQ(files_.requests().back().kind, plat::FileDialogKind::Save);
    EXPECT_EQ(files_.requests().back().initialDir, tmp_.Path("Documents"));
    EXPECT_TRUE(files_.requests().back().fileName.empty());
    const std::string path = tmp_.Path("panes.swh");
    files_.Answer(path);
    f->FileSaveAsItemClick(nullptr);
    const std::string saved = ReadFile(path);
    // The splitter's width comes first. Under "visual1:" follow the width again, then a flag for
    // the patcher pane and one for the properties pane. The text is also the mark at which the
    // file is taken apart further down.
    const std::string panes = "splitter:\n\t300\nvisual1:\n\t300\n\t1\n\t1\n";
    ASSERT_NE(saved.find(panes), std::string::npos) << saved;
    auto ask = files_.requests().back();
    EXPECT_EQ(ask.kind, plat::FileDialogKind::Save);
    EXPECT_EQ(ask.title, "Save");
    EXPECT_EQ(ask.filter, "Sablewire document (*.swh)|*.swh|All documents (*.*)|*.*");
    EXPECT_EQ(ask.defaultExt, "swh");
    EXPECT_EQ(ask.options, unsigned{plat::ofOverwritePrompt | plat::ofPathMustExist});
    files_.Answer(path);
    f->FileSaveAsItemClick(nullptr);
    EXPECT_EQ(files_.requests().back().fileName, path) << "a titled document offers its own name";

    // A document saved with the properties pane hidden opens with it hidden
    // and the patcher pane filling the window.
    f->PropertiesPaneItemClick(nullptr);
    // Saved with the pane hidden, after which the pane is shown again. Opening the file then has
    // something to change; if it were still hidden, the checks would pass even if the flag were
    // ignored.
    f->FileSaveItemClick(nullptr);
    f->PropertiesPaneItemClick(nullptr);
    ASSERT_TRUE(f->ScrollBox->Visible());
    files_.Answer(path);
    f->FileOpenItemClick(nullptr);
    ask = files_.requests().back();
    EXPECT_EQ(ask.kind, plat::FileDialogKind::Open);
    EXPECT_EQ(ask.title, "Open");
    EXPECT_EQ(ask.filter, "Sablewire document (*.swh)|*.swh|All files (*.*)|*.*");
    EXPECT_EQ(ask.options, unsigned{plat::ofOverwritePrompt | plat::ofFileMustExist | plat::ofPathMustExist});
    EXPECT_EQ(ask.initialDir, GetLastDocumentDir());
    EXPECT_FALSE(f->ScrollBox->Visible());
    EXPECT_FALSE(f->PropertiesPaneItem->Checked());
    EXPECT_TRUE(f->Panel2->Visible());
    EXPECT_EQ(f->Panel2->Width(), f->ClientWidth());

    // Widths out of the splitter's reach and pane flags other than 0 and 1
    // (a hand-edited document) come out within the limits and as "shown".
    const std::string head = saved.substr(0, saved.find(panes));
    const std::string tail = saved.substr(saved.find(panes) + panes.size());
    struct Case {
        const char* values;
        int width;  // -1: the largest the splitter allows
        bool patcher, properties;
    };
    // 5000 is brought down to the largest width and 3 is raised to 30, while 250 and 280 are kept.
    // Flags 2 and 7 count as shown and only 0 hides a pane.
    const Case cases[] = {
        {"\t5000\n\t1\n\t1\n", -1, true, true},
        {"\t3\n\t2\n\t1\n", 30, true, true},
        {"\t250\n\t0\n\t7\n", 250, false, true},
        {"\t280\n\t1\n\t1\n", 280, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.values);
        // The splitter section always says 100, unlike any width expected here. A width taken from
        // it instead of from "visual1:" would be noticed.
        std::ofstream(path, std::ios::trunc) << head << "splitter:\n\t100\nvisual1:\n" << c.values << tail;
        files_.Answer(path);
        f->FileOpenItemClick(nullptr);
        ASSERT_TRUE(messages_.shown().empty()) << messages_.shown()[0].text;
        EXPECT_EQ(f->Panel2->Visible(), c.patcher);
        EXPECT_EQ(f->PatcherPaneItem->Checked(), c.patcher);
        EXPECT_EQ(f->ScrollBox->Visible(), c.properties);
        EXPECT_EQ(f->PropertiesPaneItem->Checked(), c.properties);
        // The width is compared only while the pane is visible, so the case that hides the patcher
        // checks its flags alone.
        if (c.patcher) {
            EXPECT_EQ(f->Panel2->Width(), c.width < 0 ? f->WinSplit1->MaxTargetSize() : c.width);
        }
    }
}

TEST_F(PatchWindowTest, ADocumentNamingTypesThisProgramLacksOpensWithoutThemAndSaysSo) {
    NewAt(20, 20, "TestGen");
    const std::string path = tmp_.Path("strange.swh");
    files_.Answer(path);
    f->FileSaveAsItemClick(nullptr);
    std::string text = ReadFile(path);
    text.insert(text.find("connections:"), "\tWarpDrive\tWarpDrive_1\n");
    std::ofstream(path, std::ios::trunc) << text;
    f->FileNewItemClick(nullptr);

    auto* report = new TUnknownContraptionsForm(nullptr);
    bool shown = false;
    // Opening the file shows the report and waits for it, so its answer has to be queued
    // beforehand. The timer fires inside that wait, notes that the report is visible and ends it
    // with OK. Without this the open would not return.
    QTimer::singleShot(0, [&] {
        shown = report->Visible();
        report->SetModalResult(mrOk);
    });
    files_.Answer(path);
    f->FileOpenItemClick(nullptr);
    EXPECT_TRUE(shown) << "the report was shown";
    // Saved, it would lose the lines it could not read: untitled.
    EXPECT_TRUE(doc->IsUntitled());
    EXPECT_EQ(f->Caption(), "Untitled - Sablewire");
    // The generator is kept and only the line with the unknown type is left out, in the patch and
    // in the view alike.
    EXPECT_EQ(doc->GetContraptionCount(), 1);
    EXPECT_EQ(Panel()->NodeCount(), 1);
    delete report;
}
