// A document whose players hold values no control makes, read with a tempo
// of 0, a huge one and a negative one, then played from an export pre-roll's
// negative clock: no crash, no hang, no NaN; and documents that place boxes and
// editors at the ends of the ints, opened in the main window (run them under the
// sanitizer build).
#include <gtest/gtest.h>

#include <fstream>

#include "app/MainFrm.h"
#include "controls/KWPatcherPanel.h"
#include "core/signal/MGDynSigContext.h"
#include "modules/ModuleMakers.h"
#include "platform/seams/file_dialogs.h"
#include "tests/app/EditorFixture.h"
#include "tests/app/MainWindowKit.h"
#include "tests/core/patch/ExtremeLayouts.h"
#include "tests/modules/ModuleRig.h"
#include "tests/modules/common/WaveFiles.h"

using namespace edtest;

namespace {
// Reads documents with extreme contents through the real document reader and checks that they play
// and open within bounds. The first fixture works on a bare document: it fills in players, writes
// the document to text, changes the tempo in that text and reads it back before playing. The
// second goes through the main window and its Open command, with scripted answers for the dialogs,
// and compares the boxes and editors with the places expected for each layout.
class HostileDocuments : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
    }
    // The values go through the table reader, not through the controls, so no control can limit
    // them. A failed ASSERT leaves only this helper, and the calling test goes on.
    void Add(const char* type, const std::string& properties) {
        SWContraption* c = doc->CreateContraptionByType(type);
        ASSERT_NE(c, nullptr) << type;
        ASSERT_TRUE(testkit::ReadTable(*c->GetProcessor(), properties)) << type;
    }
};

class HostileLayouts : public mainkit::MainWindowTest {
protected:
    // Declared before the scope object below, which is built from it and is destroyed first.
    plat::ScriptedFileDialogs files_;
    plat::ScopedFileDialogs useFiles_{files_};
};
}  // namespace

TEST_F(HostileDocuments, ReadAndPlayWithoutCrashHangOrNaN) {
    // Gives whole numbers from -10000 to 9999, with the second channel running 5 ahead of the
    // first.
    auto saw = [](unsigned i, int c) { return int((i * 97u + unsigned(c) * 5u) % 20000u) - 10000; };
    const std::string cut = testkit::WriteTruncatedWave(tmp.Path("cut.wav"), 44100, 2, 50000, 200, saw);
    const std::string low = testkit::WriteTruncatedWave(tmp.Path("low.wav"), 22050, 1, 50000, 7, saw);
    Add("Drums", "{ 1, 0, 1, \"" + cut + "\", \"" + low + "\", \"missing.wav\", \"ab\", \"\", 1, 1, 1, 1, 1, "
                 "-1, -2147483648, 2147483647, 1431655765, -1, 0, 0, 0, 0, 0 }");
    Add("Bassline", "{ 1, 0, 7, 0.5, 1, 1, 0, 1, 1, 1, 1, -1, -1, 1431655765, 200 255 128 129 -1 -128 0 300 , "
                    "127 1 -127 -1 255 0 256 1000  }");
    Add("10Harmonics", "{ 1e300, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, -1 }");
    Add("LoopPlayer", "{ \"" + cut + "\", 0, 1, -2147483648, 0 }");
    // Written once and copied for each tempo, so every pass starts from the same text and the
    // extreme values also travel through the writer and the reader.
    const std::string text = doc->WriteToString();
    const std::string tempoLine = "tempo:\n\t120\n";
    // The replacement below needs a valid position; without the line, replace would throw.
    ASSERT_NE(text.find(tempoLine), std::string::npos);

    for (const char* tempo : {"0", "1e9", "-5"}) {
        SCOPED_TRACE(tempo);
        std::string hostile = text;
        hostile.replace(hostile.find(tempoLine), tempoLine.size(), std::string("tempo:\n\t") + tempo + "\n");
        bool changed = false;
        doc->ReadFromString(hostile, changed);
        ASSERT_EQ(doc->GetContraptionCount(), 4);
        // Whatever the text says, the tempo in use must end up between the two limits.
        EXPECT_GE(doc->GetTempo(), MGDynSigContext::kMinTempo);
        EXPECT_LE(doc->GetTempo(), MGDynSigContext::kMaxTempo);

        // Every outlet into one recording terminal, played from a pre-roll below zero.
        int outlets = 0;
        // The recorder needs its number of inlets when it is built, so the outlets of all players
        // are counted first.
        for (int i = 0; i < doc->GetContraptionCount(); ++i) outlets += doc->GetContraption(i)->GetProcessor()->GetOutletCount();
        testkit::Recorder recorder(outlets);
        recorder.SetContext(&doc->GetContext());
        int inlet = 0;
        for (int i = 0; i < doc->GetContraptionCount(); ++i) {
            MGSignalProcessor* p = doc->GetContraption(i)->GetProcessor();
            // Inlets are handed out in document order, so track 0 is the first outlet of the
            // drums, which were added first. The peak check below relies on this.
            for (int o = 0; o < p->GetOutletCount(); ++o) doc->GetContext().Connect(p, o, &recorder, inlet++);
        }
        doc->GetContext().RebuildOrder();
        doc->SetClockPosition(-23.8);
        doc->StartClock();
        {
            plat::DenormalGuard ftz;
            for (int b = 0; b < 300; ++b) doc->ProcessBlock();
        }
        doc->StopClock();
        // The recorder is local to this pass while the context belongs to the document, so it is
        // detached before it goes out of scope. Its tracks can still be read.
        recorder.SetContext(nullptr);
        for (int i = 0; i < outlets; ++i) EXPECT_TRUE(testkit::AllFinite(recorder.tracks[size_t(i)])) << "outlet " << i;
        EXPECT_GT(testkit::Peak(recorder.tracks[0]), 0.0f) << "the drums do play";
    }
}

// Boxes and editors placed at the ends of the ints open, their editors shown, held
// where the windows can add to them; an ordinary box and editor beside them stay.
TEST_F(HostileLayouts, ExtremePlacesOpenWithTheirEditorsAndBoxes) {
    RegisterModuleMakers();
    TMainForm* f = Open();
    f->Show();
    SWDocument* doc = SWDocument::Instance();
    ASSERT_TRUE(doc);
    ASSERT_TRUE(doc->CreateContraptionByType("NastyReverb"));
    ASSERT_TRUE(doc->CreateContraptionByType("RingAM"));
    const std::string text = doc->WriteToString();
    const std::string plain = "{ 0 0 F Z Z 0 0 Z Z Z Z  }";
    const auto first = text.find(plain), second = text.rfind(plain);
    // Both contraptions must have written the same default layout, one block each; equal positions
    // would mean that only one was found.
    ASSERT_NE(first, second);

    for (const patchtest::LayoutCase& k : patchtest::ExtremeLayouts()) {
        SCOPED_TRACE(k.block);
        std::string hostile = text;
        // The later block is replaced first. The new text may differ in length, and replacing the
        // earlier block first would shift the position held in second.
        hostile.replace(second, plain.size(), "{ 40 60 T Z Z 30 20 Z Z Z Z  }");
        hostile.replace(first, plain.size(), k.block);
        const std::string path = tmp_.Path("layout.swh");
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before the window opens it.
        std::ofstream(path) << hostile;
        // The answer is queued only when the document is modified, the case in which opening
        // another one asks about saving.
        if (doc->IsModified()) messages_.Answer(plat::MsgResult::No);
        files_.Answer(path);
        f->FileOpenItemClick(nullptr);
        ASSERT_EQ(doc->GetContraptionCount(), 2);

        SWContraption* far = doc->GetContraption(0);
        SWContraption* near = doc->GetContraption(1);
        int x = 0, y = 0;
        far->GetPosition(x, y);
        EXPECT_EQ(x, k.x);
        EXPECT_EQ(y, k.y);
        int top = 0, left = 0;
        ASSERT_TRUE(far->GetFormState().GetForm()) << "its editor is open";
        // The editor's position comes as top then left, while the box above gives x then y. In the
        // ordinary block, 40 60 is the box's x and y, and 30 20 the editor's top and left.
        far->GetFormState().GetForm()->GetPosition(top, left);
        EXPECT_EQ(top, k.top);
        EXPECT_EQ(left, k.left);
        ASSERT_TRUE(near->GetFormState().GetForm());
        near->GetFormState().GetForm()->GetPosition(top, left);
        EXPECT_EQ(top, 30);
        EXPECT_EQ(left, 20);

        const TRect box = far->GetNode()->Rect(), other = near->GetNode()->Rect();
        EXPECT_EQ(box.Left, k.x);
        EXPECT_EQ(box.Top, k.y);
        EXPECT_GT(box.Right, box.Left);
        EXPECT_GT(box.Bottom, box.Top);
        EXPECT_EQ(other.Left, 40);
        EXPECT_EQ(other.Top, 60);
        const TRect range = f->PatcherPanel->ContentRect();
        // The comparison is strict: the panel's range must reach past both boxes on either side,
        // which leaves no room for a box edge at the very end of the ints.
        EXPECT_LT(range.Left, std::min(box.Left, other.Left));
        EXPECT_GT(range.Right, std::max(box.Right, other.Right));
    }
    if (doc->IsModified()) messages_.Answer(plat::MsgResult::No);
}
