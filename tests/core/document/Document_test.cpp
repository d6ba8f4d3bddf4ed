/*
 * Drives a patch document through reading, writing, opening, saving, reverting and clearing, and
 * checks the patch, the files on disk and the questions and messages that result. The Document
 * fixture supplies a document with scripted dialogs; answers are queued before the call that uses
 * them, and messages are cleared between cases because their number is checked exactly. Many tests
 * read kDocument or a copy edited by Replace, so changing that text also changes the line numbers,
 * counts and values expected further down. Others put their own editor host, file operations or
 * contraption makers in place for a limited scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <limits>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "core/document/GraphLocks.h"
#include "core/document/SWSafeSave.h"
#include "core/patch/SWPropControllerTable.h"
#include "core/patch/SWUnknownContraptionTypeError.h"
#include "core/patch/TContraptionFormState.h"
#include "tests/SpecialFiles.h"
#include "tests/core/patch/PatchTestKit.h"

using namespace patchtest;
namespace fs = std::filesystem;

// How often the context rebuilt its order.
struct MGDynSigContextProbe {
    // The count keeps running for the life of the context, so a test takes it before and after a
    // call and compares the difference.
    static long Rebuilds(const MGDynSigContext& c) { return c.rebuilds_; }
};

namespace {

// The window sections as the main window writes them.
class FakeAppData : public SWDocAppData {
public:
    int width = 300;
    int patcher = 1;
    int properties = 1;
    // Returns whether the header is one of its own, not whether the values could be read. A bad
    // value such as "wide" still returns true and leaves its failure in the stream, where the
    // caller can find it.
    bool ReadSection(const std::string& header, std::istream& is) override {
        if (header == "splitter:") {
            is >> width;
            return true;
        }
        // This section repeats the width, so when both are present the later one wins.
        // WriteSections puts the same width in both, and a text can therefore only come back
        // unchanged if its two widths agree, as the two 420s in kDocument do.
        if (header == "visual1:") {
            is >> width >> patcher >> properties;
            return true;
        }
        return false;
    }
    void WriteSections(std::ostream& os) override {
        os << "splitter:\n\t" << width << "\nvisual1:\n\t" << width << "\n\t" << patcher << "\n\t" << properties
           << "\n";
    }
};

// Builds a list of twenty presets: the given one first, then nineteen empty ones from the loop.
// The spacing, down to the two blanks in an empty preset, has to match what the document writes,
// because texts are compared byte for byte.
std::string Presets(const std::string& first = "{  }") {
    std::string s = "{ " + first;
    for (int i = 1; i < 20; ++i) s += ", {  }";
    return s + " }";
}

// One value for each generator property, in table order: gain 0.5, mode 1, enabled 1, the file
// text "a b", the pair 0.25 0.75 as a single value without a comma, and eight notes.
const std::string kGen = "{ 0.5, 1, 1, \"a b\", 0.25 0.75, 3 3 3 3 3 3 3 3  }";

// A document with every property kind, presets, an open editor, connections
// (one inlet summing two sources), controllers and the window sections.
const std::string kDocument =
    ".swh 0.6\n"
    "tempo:\n\t97.5\n"
    "splitter:\n\t420\n"
    "visual1:\n\t420\n\t1\n\t0\n"
    "contraptions:\n"
    "\tTestGen\tLead_3\t{ 0.25, 2, 0, \"c:\\\\x \\\"q\\\"\", 100 2000, 1 2 3 4 5 6 7 -8  }\t" + Presets(kGen) +
    "{ }{ 10 20 F Z Z 30 40 Z Z Z Z  }\t\n"
    "\tTestGen\tTestGen_1\t" + kGen + "\t" + Presets() + "{ }{ -5 0 F Z Z 0 0 Z Z Z Z  }\t\n"
    "\tSink\tSink_1\t{  }\t" + Presets() + "{ }{ 300 40 F Z Z 0 0 Z Z Z Z  }\t\n"
    "\tEditor\tEditor_1\t" + kGen + "\t" + Presets() + "{ }{ 5 5 T Z Z 100 200 Z Z Z Z  }\t\n"
    "connections:\n"
    "\tTestGen_1\t0\tLead_3\t0\n"
    "\tLead_3\t0\tSink_1\t0\n"
    "\tTestGen_1\t0\tSink_1\t0\n"
    "\tEditor_1\t0\tSink_1\t1\n"
    "controllers:\n"
    "\tLead_3\t-1 -1 0 { } 1 0 30 -1 192 0 0 {  } -1 -1 0 { } 0 0 30 -1 176 0 7 {  } . . . . . . \n"
    "end\n";

// Changes only the first occurrence, so the search text must be long enough to pick the right
// place: "\t420\n\t1" skips the splitter's 420 and finds the one in visual1. A search text that is
// not there fails the test but returns the document unchanged, so the caller still runs on.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
    const std::size_t at = text.find(from);
    if (at == std::string::npos) ADD_FAILURE() << "no \"" << from << "\" in the document";
    else text.replace(at, from.size(), to);
    return text;
}

// Binary mode keeps line ends as they are on disk. A file that cannot be opened gives an empty
// string, not an error.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The stream is a temporary, so it is flushed and closed by the end of the statement and the file
// is complete when the caller goes on. An existing file is cut to nothing first.
void Save(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

class Document : public PatchFixture {
protected:
    void SetUp() override {
        auto data = std::make_unique<FakeAppData>();
        // The plain pointer is taken before ownership moves into the document; afterwards data is
        // empty, and the tests look at the window values through appData.
        appData = data.get();
        doc = SWDocument::CreateInstance(dialogs, std::move(data));
        makers.RegisterAll();
    }

    int Count() const { return doc->GetContraptionCount(); }
    SWContraption* Find(const char* name) const { return SWContraptionFactory::Instance().FindContraption(name); }
    std::vector<std::string> Texts() const {
        std::vector<std::string> t;
        for (const auto& m : messages.shown()) t.push_back(m.caption + ": " + m.text);
        return t;
    }
    // A saved document holding one contraption, "Before".
    std::string SavedBefore() {
        Make("TestGen", "Before_1");
        // SaveAs asks for a name, so one has to be queued before the call. Afterwards the document
        // has a path, which later checks use to see whether a refused open left it alone.
        dialogs.saveNames.push_back(Path("before.swh"));
        EXPECT_TRUE(doc->SaveAs());
        return Path("before.swh");
    }

    FakeAppData* appData = nullptr;
};

}  // namespace

TEST_F(Document, RoundTripsByteForByte) {
    bool changed = false;
    ASSERT_TRUE(doc->ReadFromString(kDocument, changed)) << testing::PrintToString(Texts());
    EXPECT_TRUE(changed);
    // The strictest check here: order, number format, quoting, blanks and tabs must all survive.
    // The checks below look at single values, so that two errors that cancel out in reading and
    // writing are still seen.
    EXPECT_EQ(doc->WriteToString(), kDocument);

    EXPECT_EQ(doc->GetTempo(), 97.5);
    EXPECT_EQ(appData->width, 420);
    EXPECT_EQ(appData->properties, 0);
    SWContraption* lead = Find("Lead_3");
    ASSERT_NE(lead, nullptr);
    // The document text has c:\\x \"q\" between its quotes; reading takes one backslash off each
    // pair, which leaves c:\x "q".
    EXPECT_EQ(Gen(lead).file.GetValue(), "c:\\x \"q\"");
    EXPECT_EQ(Gen(lead).notes.Get(7), -8);
    EXPECT_TRUE(lead->IsPresetStored(0));
    EXPECT_TRUE(lead->GetControllerTable()->HasControllers());
    EXPECT_NE(Find("Editor_1")->GetFormState().GetForm(), nullptr) << "the editor opened after reading";
    EXPECT_EQ(host.requests().front(), "place Editor_1");
    // Read names keep their numbers: the next generator takes 2.
    EXPECT_EQ(Make("TestGen")->GetName(), "TestGen_2");

    // The patch plays: Sink_1 gets Lead_3 and TestGen_1 on inlet 0 and Editor_1 on 1.
    doc->ProcessBlock();
    // With nothing connected to its inlet, TestGen_1 puts out its gain, 0.5. Lead_3 takes that in
    // with a gain of 0.25: 0.5 * 0.25 + 0.25 = 0.375. The sink adds up both its inlets: 0.375 +
    // 0.5 + 0.5 = 1.375.
    const float testGen1 = 0.5f, lead3 = testGen1 * 0.25f + 0.25f, editor1 = 0.5f;
    EXPECT_FLOAT_EQ(static_cast<SinkProcessor*>(Find("Sink_1")->GetProcessor())->last, lead3 + testGen1 + editor1);

    // And through a file: open, save, same bytes.
    Save(Path("a.swh"), kDocument);
    ASSERT_TRUE(doc->OpenPath(Path("a.swh")));
    EXPECT_EQ(doc->GetPath(), Path("a.swh"));
    EXPECT_EQ(doc->GetTitle(), "a");
    EXPECT_FALSE(doc->IsModified());
    // This is the position the sink already has, so the bytes to be saved stay those of kDocument;
    // SetModified then marks the document as changed.
    Find("Sink_1")->SetPosition(300, 40);
    doc->SetModified();
    ASSERT_TRUE(doc->Save());
    EXPECT_EQ(Bytes(Path("a.swh")), kDocument);
    EXPECT_TRUE(messages.shown().empty());
}

// The editors a document asks for open once it is read, in its order, placed in the
// properties pane as one batch (a pane holds its own work until the last is in); clearing the
// patch takes them away as one batch too.
TEST_F(Document, ItsEditorsComeAndGoAsOneBatch) {
    struct BatchingHost : plat::RecordingEditorHost {
        std::vector<std::string> log;
        // Logs the request and then passes it on to the recording host, so the editor is still
        // placed as in the other tests and only the order is observed in addition.
        void Place(plat::EditorWindow& editor, const std::string& caption) override {
            log.push_back("place " + caption);
            RecordingEditorHost::Place(editor, caption);
        }
        // The number of live windows goes into the entry to show on which side of the batch they
        // come and go: reading begins with 0 and ends with 2, clearing begins with 2 and ends with
        // 0.
        void BeginBatch() override { log.push_back("begin, editors " + Live()); }
        void EndBatch() override { log.push_back("end, editors " + Live()); }
        static std::string Live() { return std::to_string(plat::FakeEditorWindow::LiveCount()); }
    } batching;
    // Declared after batching, so it is destroyed first and the host it refers to outlives it.
    plat::ScopedEditorHost useBatching(batching);
    std::string text = ".swh 0.6\ncontraptions:\n";
    // Editor_2 is written with F, so it is read but not opened. That is why the log has places for
    // Editor_1 and Editor_3 only and the batch ends with two windows.
    for (const char* name : {"Editor_1", "Editor_2", "Editor_3"})
        text += std::string("\tEditor\t") + name + "\t" + kGen + "\t" + Presets() + "{ }{ 5 5 " +
                (std::string(name) == "Editor_2" ? "F" : "T") + " Z Z 100 200 Z Z Z Z  }\t\n";
    text += "end\n";
    bool changed = false;
    ASSERT_TRUE(doc->ReadFromString(text, changed)) << testing::PrintToString(Texts());
    // The patch is cleared before the reading: an empty batch.
    EXPECT_EQ(batching.log, (std::vector<std::string>{"begin, editors 0", "end, editors 0", "begin, editors 0",
                                                      "place Editor_1", "place Editor_3", "end, editors 2"}));
    batching.log.clear();
    ASSERT_TRUE(doc->New());
    EXPECT_EQ(batching.log, (std::vector<std::string>{"begin, editors 2", "end, editors 0"}));
}

TEST_F(Document, AnEmptyPatchKeepsItsTempo) {
    const std::string text = ".swh 0.6\ntempo:\n\t140\ncontraptions:\nconnections:\ncontrollers:\nend\n";
    bool changed;
    ASSERT_TRUE(doc->ReadFromString(text, changed));
    EXPECT_EQ(Count(), 0);
    EXPECT_DOUBLE_EQ(doc->GetTempo(), 140.0);
    // The text read has no window sections, so the written one gains them with the values
    // FakeAppData starts with: 300, 1 and 1. The empty sections of the patch are written too,
    // headers only.
    EXPECT_EQ(doc->WriteToString(), ".swh 0.6\ntempo:\n\t140\nsplitter:\n\t300\nvisual1:\n\t300\n\t1\n\t1\n"
                                    "contraptions:\nconnections:\ncontrollers:\nend\n");
}

TEST_F(Document, DamagedDocumentsAreFailuresThatKeepWhatCouldBeRead) {
    // The 20000 digits make the line far longer than any ordinary one, so skipping an unknown
    // contraption must not depend on a line length. The case below uses it twice in a row, and
    // both lines must be skipped and reported.
    const std::string unknownLine = "\tReverb9\tReverb9_1\t{ " + std::string(20000, '1') + " }\t{ }{ }{ 0 0 F Z Z 0 0 Z Z Z Z  }\t\n";
    const std::string damaged = "Error Reading Document: The document is damaged: ";
    struct Case {
        const char* name;
        std::string text;
        bool ok;                         // Read succeeded
        int contraptions;                // in the patch afterwards
        // The whole document gives the sink three: Lead_3 and TestGen_1 on inlet 0 and Editor_1 on
        // inlet 1. Losing one connection leaves 2; a text cut off before the connections leaves 0.
        int sinkSources;                 // connections into Sink_1
        std::string message;             // start of the one message box, or "" for none
        std::vector<std::string> unknown;  // the report, when there is one
    };
    std::string crlf;
    for (char c : kDocument) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // The text found is 12 characters long, so 20 goes 8 further: past the sink's empty properties
    // and just into its presets. The line breaks off there, yet the sink counts as the third
    // contraption.
    const std::size_t cut = kDocument.find("\tSink\tSink_1") + 20;
    const Case cases[] = {
        {"good", kDocument, true, 4, 3, "", {}},
        {"CRLF line ends", crlf, true, 4, 3, "", {}},
        {"an older header first", ".swh 0.4\n" + kDocument, true, 4, 3, "", {}},
        {"truncated in a contraption line", kDocument.substr(0, cut), false, 3, 0,
         damaged + "a contraption could not be read (line 13), and 1 more", {}},
        {"no \"end\"", Replace(kDocument, "end\n", ""), false, 4, 3, damaged + "it ends before its \"end\" line", {}},
        {"unknown types, one a very long line",
         Replace(Replace(kDocument, "\tSink\tSink_1", unknownLine + unknownLine + "\tSink\tSink_1"), "connections:\n",
                 "connections:\n\tReverb9_1\t0\tSink_1\t1\n"),
         false, 4, 3, "", {"Reverb9", "Reverb9"}},
        {"a bad value", Replace(kDocument, "{ 0.25, 2,", "{ 0.25, two,"), false, 4, 3,
         damaged + "a contraption could not be read (line 11)", {}},
        {"a bad preset", Replace(kDocument, "{ { 0.5, 1,", "{ { 0.5; 1,"), false, 4, 3, damaged + "a contraption", {}},
        {"a bad connection", Replace(kDocument, "\tTestGen_1\t0\tSink_1\t0", "\tTestGen_1\tzero\tSink_1\t0"), false, 4, 2,
         damaged + "a connection could not be read (line 18)", {}},
        {"a bad controller", Replace(kDocument, "192 0 0", "192 zero 0"), false, 4, 3,
         damaged + "a MIDI controller could not be read (line 21)", {}},
        {"a controller where none can be", Replace(kDocument, " . . . . . . \n", " . . -1 -1 0 { } 0 0 30 -1 176 0 9 {  } . . . \n"),
         false, 4, 3, damaged + "a MIDI controller", {}},
        {"tempo 0", Replace(kDocument, "\t97.5", "\t0"), false, 4, 3, damaged + "the tempo could not be read (line 3)", {}},
        {"tempo nan", Replace(kDocument, "\t97.5", "\tnan"), false, 4, 3, damaged + "the tempo", {}},
        {"no tempo value", Replace(kDocument, "tempo:\n\t97.5\n", "tempo:\n"), false, 4, 3,
         damaged + "the tempo could not be read (line 2)", {}},
        {"a bad window section", Replace(kDocument, "\t420\n\t1", "\twide\n\t1"), false, 4, 3, damaged + "a window section", {}},
        {"an unknown section", Replace(kDocument, "contraptions:\n", "mixer:\n\tfoo\n\t\n\tbar\ncontraptions:\n"), true, 4, 3,
         "", {}},
        {"a connection to a contraption that is not there", Replace(kDocument, "connections:\n", "connections:\n\tNone_1\t0\tSink_1\t0\n"),
         true, 4, 3, "", {}},
        {"an outlet out of range", Replace(kDocument, "\tEditor_1\t0\tSink_1\t1", "\tEditor_1\t5\tSink_1\t1"), true, 4, 2, "", {}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        doc->New();
        // Cleared only after New, so that whatever the previous case or New itself has shown does
        // not count towards this one.
        messages.clear();
        dialogs.unknownReports.clear();
        const std::string original = SavedBefore();
        const std::string path = Path("case.swh");
        Save(path, k.text);

        EXPECT_TRUE(doc->OpenPath(path)) << "the view must be rebuilt either way";
        EXPECT_EQ(Count(), k.contraptions);
        EXPECT_EQ(Find("Before_1"), nullptr);
        // Guards the dereference: if the sink is missing, the contraption count above has already
        // failed, and the remaining checks can still run.
        if (SWContraption* sink = Find("Sink_1")) {
            EXPECT_EQ(sink->GetConnectionCount(), k.sinkSources);
        }
        EXPECT_FALSE(doc->IsModified());
        // OpenPath returns true for a damaged document as well, so the result of the read shows
        // here: only a document read in full takes the path of its file.
        EXPECT_EQ(doc->IsUntitled(), !k.ok);
        if (k.ok) {
            EXPECT_EQ(doc->GetPath(), path);
        }
        if (k.message.empty()) {
            EXPECT_TRUE(messages.shown().empty()) << testing::PrintToString(Texts());
        } else {
            // However many faults a document has, they share one box: the truncated case reports
            // its first fault and adds "and 1 more". The comparison stops at the length of the
            // expected text, so a case may give just the beginning.
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(Texts()[0].substr(0, k.message.size()), k.message);
        }
        if (k.unknown.empty()) {
            EXPECT_TRUE(dialogs.unknownReports.empty());
        } else {
            ASSERT_EQ(dialogs.unknownReports.size(), 1u);
            // One entry for each line skipped, not for each type, so Reverb9 appears twice. The
            // connection from Reverb9_1 brings no message of its own.
            EXPECT_EQ(dialogs.unknownReports[0], k.unknown);
        }
        EXPECT_EQ(Bytes(path), k.text) << "reading never writes";
        // A failed read is never saved over its file without asking for a name.
        if (!k.ok) {
            doc->SetModified();
            // No save name is queued, so the question goes unanswered and Save returns false. The
            // list of questions must hold "save name" alone, which shows that the file name of the
            // failed read was not used.
            dialogs.asked.clear();
            EXPECT_FALSE(doc->Save());
            EXPECT_EQ(dialogs.asked, std::vector<std::string>{"save name"});
            EXPECT_EQ(Bytes(path), k.text);
        }
    }
}

TEST_F(Document, DocumentsReadAsTheFormatAllows) {
    const std::string damaged = "Error Reading Document: The document is damaged: a contraption could not be read";
    struct Case {
        const char* name;
        std::string text;
        bool ok;               // Read succeeded
        std::string message;   // start of the one message box, or "" for none
        double gain;           // Lead_3's first two values afterwards
        int mode;
        bool writesBack;       // written again, the text is the same
    };
    // In the last case a semicolon stands where the comma after the second value belongs: 0.75 and
    // 3 are taken, and the values after them are not.
    const Case cases[] = {
        {"a tempo line without its tab", Replace(kDocument, "tempo:\n\t97.5\n", "tempo:\n97.5\n"), true, "", 0.25, 2,
         false},
        {"a controller the server never sends",
         Replace(Replace(kDocument, "176 0 7 {  }", "176 0 120 {  }"), "192 0 0", "192 3 9"), true, "", 0.25, 2, true},
        {"a property text that breaks off", Replace(kDocument, "{ 0.25, 2, 0, \"c:", "{ 0.75, 3; 0, \"c:"), false,
         damaged, 0.75, 3, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        doc->New();
        messages.clear();
        bool changed = false;
        EXPECT_EQ(doc->ReadFromString(k.text, changed), k.ok);
        if (k.message.empty()) {
            EXPECT_TRUE(messages.shown().empty()) << testing::PrintToString(Texts());
        } else {
            ASSERT_EQ(messages.shown().size(), 1u);
            EXPECT_EQ(Texts()[0].substr(0, k.message.size()), k.message);
        }
        // A fault in one contraption's properties must not cost the rest of the document: the
        // tempo, all four contraptions and all three connections are there in every case.
        EXPECT_EQ(doc->GetTempo(), 97.5);
        EXPECT_EQ(Count(), 4);
        EXPECT_EQ(Find("Sink_1")->GetConnectionCount(), 3);
        SWContraption* lead = Find("Lead_3");
        ASSERT_NE(lead, nullptr);
        EXPECT_EQ(Gen(lead).gain.GetValue(), k.gain);
        EXPECT_EQ(Gen(lead).mode.GetValue(), k.mode);
        // The document has 0 here, so a full read turns enabled off. When the text breaks off
        // before the third value, enabled keeps the true it started with.
        EXPECT_EQ(Gen(lead).enabled.GetValue(), !k.ok) << "the third value follows the fault";
        EXPECT_EQ(Gen(lead).resets, 1) << "reset after its properties, whatever they held";
        EXPECT_EQ(lead->GetCurrentPreset(), -1);
        EXPECT_TRUE(lead->GetControllerTable()->HasControllers());
        // The tempo line without its tab is accepted, but it is written with one, so that text
        // does not come back the same. The broken text does not either, since the values after the
        // fault are lost.
        if (k.writesBack) {
            EXPECT_EQ(doc->WriteToString(), k.text);
        }
    }
}

TEST_F(Document, FilesThatAreNoDocumentLeaveThePatchAlone) {
    const std::string notDoc = "Error Reading Document: The specified file is not a Sablewire document.";
    const struct {
        const char* name;
        std::string text;
        std::string message;
    } cases[] = {
        {"text", "hello\nend\n", notDoc},
        {"empty", "", notDoc},
        {"no version", ".swh\n", notDoc},
        {"only old headers", ".swh 0.3\n.swh 0.4\n", notDoc},
        {"newer", ".swh 0.7\ntempo:\n\t120\nend\n",
         "Error Reading Document: The specified document was created by a newer version of Sablewire and cannot be "
         "opened."},
    };
    // Each case starts from a modified document with a path, so that a refusal which cleared the
    // patch, dropped the path or reset the modified flag would show.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        doc->New();
        messages.clear();
        const std::string before = SavedBefore();
        doc->SetModified();
        Save(Path("x.swh"), k.text);
        // The document is modified, so opening first asks whether to save; No lets the flow go on
        // to the file itself.
        dialogs.saveAnswers.push_back(FakeDialogs::Save::No);
        EXPECT_FALSE(doc->OpenPath(Path("x.swh")));
        EXPECT_EQ(Texts(), std::vector<std::string>{k.message});
        // Answering No gave up the changes only for a document that could be opened. The header is
        // judged before the patch is cleared, so a refused file leaves everything in place.
        EXPECT_NE(Find("Before_1"), nullptr);
        EXPECT_EQ(doc->GetPath(), before);
        EXPECT_TRUE(doc->IsModified());
    }
    messages.clear();
    EXPECT_FALSE(doc->OpenPath(Path("missing.swh")));
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Sablewire");
    EXPECT_EQ(messages.shown()[0].text,
              "An error occurred while opening the document.\n" + Path("missing.swh") + "\n" + std::strerror(ENOENT));
    EXPECT_EQ(messages.shown()[0].icon, plat::MsgIcon::Stop) << "an error, as the export's";
}

// A folder, a pipe, a device or a huge file named as a document is refused before anything is
// read from it (a pipe would block for ever, a device never end), with the reader's "cannot
// open" message; the open patch stays.
TEST_F(Document, OnlyRegularFilesOfASaneSizeAreRead) {
    fs::create_directory(Path("folder.swh"));
    ASSERT_EQ(mkfifo(Path("pipe.swh").c_str(), 0600), 0);
    // resize_file needs a file that exists, so an empty one is made first. The size is then one
    // byte over the limit.
    std::ofstream(Path("huge.swh")).close();
    fs::resize_file(Path("huge.swh"), SWDocument::kMaxDocumentBytes + 1);  // sparse: nothing written
    const std::string cannot = "Sablewire: An error occurred while opening the document.\n";
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {Path("folder.swh"), SWDocument::kNotAFileReason},
        {Path("pipe.swh"), SWDocument::kNotAFileReason},
        {"/dev/zero", SWDocument::kNotAFileReason},
        {Path("huge.swh"), SWDocument::kTooLargeReason},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.path);
        doc->New();
        messages.clear();
        const std::string before = SavedBefore();
        EXPECT_FALSE(doc->OpenPath(k.path));
        // Comparing the whole list also proves that there is just one message, and that the reason
        // is the document's own text and not a system error.
        EXPECT_EQ(Texts(), std::vector<std::string>{cannot + k.path + "\n" + k.reason});
        EXPECT_NE(Find("Before_1"), nullptr);
        EXPECT_EQ(doc->GetPath(), before);
    }
}

// Sixty generators into one sink made after them: reading joined each to a pipe already
// scheduled and rebuilt the processing order after each join; clearing took each away from it
// and rebuilt it after each again, a time that grew with the square of the patch. Both now
// rebuild it once.
TEST_F(Document, ReadingOrClearingAWideFanRebuildsTheOrderOnce) {
    constexpr int kGens = 60;
    std::string text = ".swh 0.6\ncontraptions:\n";
    // Each generator gives only its first property and no presets, which the reader accepts; this
    // keeps sixty lines short. The generators come before the sink, so the sink is made last.
    for (int k = 1; k <= kGens; ++k)
        text += "\tTestGen\tTestGen_" + std::to_string(k) + "\t{ 0.5 }\t{ }{ }{ 0 0 F Z Z 0 0 Z Z Z Z  }\t\n";
    text += "\tSink\tSink_1\t{  }\t{ }{ }{ 0 0 F Z Z 0 0 Z Z Z Z  }\t\nconnections:\n";
    for (int k = 1; k <= kGens; ++k) text += "\tTestGen_" + std::to_string(k) + "\t0\tSink_1\t0\n";
    text += "end\n";

    MGDynSigContext& context = doc->GetContext();
    bool changed = false;
    long before = MGDynSigContextProbe::Rebuilds(context);
    ASSERT_TRUE(doc->ReadFromString(text, changed));
    EXPECT_LE(MGDynSigContextProbe::Rebuilds(context) - before, 2) << "one for the clearing, one for the reading";
    // Every generator runs, before the sink.
    const std::vector<MGDynSigPipe*>& order = context.GetUpdateList();
    // Sixty generators and one sink make 61 entries. As the sink is the last of them, every
    // generator is processed before it adds up its inputs.
    ASSERT_EQ(order.size(), std::size_t(kGens + 1));
    EXPECT_EQ(order.back(), Find("Sink_1")->GetProcessor());
    EXPECT_EQ(Find("Sink_1")->GetConnectionCount(), kGens);

    before = MGDynSigContextProbe::Rebuilds(context);
    doc->New();
    EXPECT_EQ(Count(), 0);
    EXPECT_TRUE(context.GetUpdateList().empty());
    // Clearing takes away sixty connections and 61 contraptions, so a rebuild for each of them
    // would be far above this bound.
    EXPECT_LE(MGDynSigContextProbe::Rebuilds(context) - before, 1);
}

TEST_F(Document, AVersion05DocumentIsUpgraded) {
    // The stereo delay moves its units from last to first; the flanger's and
    // phaser's sweep pair becomes one range.
    struct DelayProcessor : MGSignalProcessor {
        DelayProcessor() : MGSignalProcessor(nullptr, 1, 1) {}
        MGIntProperty units{0}, a{0}, b{0};
        MGStaticPropertyTable table;
        MGDoubleProperty c{0}, d{0};
        MGPropertyTable& GetPropertyTable() override {
            // A static local is set up once, on the first call in any instance, so the lambda
            // holds the this of that first instance. Later instances only hand the finished info
            // to their own table.
            static const MGStaticPropertyTable::ClassInfo info([this](auto& k) {
                // The order of these calls is the order of the values in a document. Units comes
                // first here, as in the current format, while the old text below has it last.
                k.AddProperty(table, units, "Units", MGAbstractUnits::Instance(), 0, 2, true);
                k.AddProperty(table, a, "A", MGAbstractUnits::Instance(), 0, 100, true);
                k.AddProperty(table, b, "B", MGAbstractUnits::Instance(), 0, 100, true);
                k.AddProperty(table, c, "C", MGAbstractUnits::Instance(), 0, 1, true);
                k.AddProperty(table, d, "D", MGAbstractUnits::Instance(), 0, 1, true);
            });
            table.SetClassInfo(info);
            return table;
        }
        void Process() override {}
    };
    // Serves both the flanger and the phaser, because the upgrade treats them alike: Sweep is one
    // range property, so its two numbers belong to a single value.
    struct SweepProcessor : MGSignalProcessor {
        SweepProcessor() : MGSignalProcessor(nullptr, 1, 1) {}
        MGRangeProperty sweep{0, 1};
        MGStaticPropertyTable table;
        MGDoubleProperty r{0}, f{0}, m{0};
        MGPropertyTable& GetPropertyTable() override {
            static const MGStaticPropertyTable::ClassInfo info([this](auto& k) {
                k.AddProperty(table, sweep, "Sweep", MGAbstractUnits::Instance(), 0, 20000, true);
                k.AddProperty(table, r, "Rate", MGAbstractUnits::Instance(), 0, 10, true);
                k.AddProperty(table, f, "Feedback", MGAbstractUnits::Instance(), 0, 1, true);
                k.AddProperty(table, m, "Mix", MGAbstractUnits::Instance(), 0, 1, true);
            });
            table.SetClassInfo(info);
            return table;
        }
        void Process() override {}
    };
    // The makers are local to this test but are registered with the shared factory, so they have
    // to be unregistered before the test ends.
    SWFormlessContraptionMakerTemplate<DelayProcessor> delay("SDelay", "Effects", 0, false);
    SWFormlessContraptionMakerTemplate<SweepProcessor> flanger("Flanger", "Effects", 0, false);
    SWFormlessContraptionMakerTemplate<SweepProcessor> phaser("Phaser", "Effects", 0, false);
    for (SWContraptionMaker* m : {static_cast<SWContraptionMaker*>(&delay), static_cast<SWContraptionMaker*>(&flanger),
                                  static_cast<SWContraptionMaker*>(&phaser)})
        SWContraptionFactory::Instance().RegisterMaker(*m);

    const std::string layout = "{ }{ 1 2 F Z Z 0 0 Z Z Z Z  }\t";
    // In the delay 10, 20, 0.5, 0.25, 2 has to become 2, 10, 20, 0.5, 0.25, and its first preset
    // moves its last value in the same way. In the flanger "100, 2000," becomes "100 2000,": only
    // the comma between the two ends of the sweep goes. The TestGen line must pass through
    // unchanged.
    const std::string old =
        ".swh 0.5\ntempo:\n\t100\n"
        "contraptions:\n"
        "\tSDelay\tSDelay_1\t{ 10, 20, 0.5, 0.25, 2 }\t" + Presets("{ 11, 21, 0.125, 0.75, 1 }") + layout + "\n"
        "\tFlanger\tFlanger_1\t{ 100, 2000, 0.5, 0.25, 1 }\t" + Presets("{  }") + layout + "\n"
        "\tPhaser\tPhaser_1\t{ 20, 200, 1, 0, 0.5 }\t{ }" + layout + "\n"
        "\tTestGen\tTestGen_4\t" + kGen + "\t" + Presets("{  }") + layout + "\n"
        "connections:\n\tFlanger_1\t0\tSDelay_1\t0\n"
        "end\n";
    bool changed;
    ASSERT_TRUE(doc->ReadFromString(old, changed)) << testing::PrintToString(Texts());
    const std::string now = doc->WriteToString();
    EXPECT_NE(now.find("\tSDelay\tSDelay_1\t{ 2, 10, 20, 0.5, 0.25 }\t" + Presets("{ 1, 11, 21, 0.125, 0.75 }")),
              std::string::npos)
        << now;
    EXPECT_NE(now.find("\tFlanger\tFlanger_1\t{ 100 2000, 0.5, 0.25, 1 }\t"), std::string::npos) << now;
    EXPECT_NE(now.find("\tPhaser\tPhaser_1\t{ 20 200, 1, 0, 0.5 }\t"), std::string::npos) << now;
    EXPECT_NE(now.find("\tTestGen\tTestGen_4\t" + kGen), std::string::npos) << "other types keep their TAB";
    EXPECT_EQ(Find("SDelay_1")->GetConnectionCount(), 1);

    // An old document without "end" stays recognisably truncated.
    messages.clear();
    EXPECT_FALSE(doc->ReadFromString(Replace(old, "end\n", ""), changed));
    // All four contraptions are still upgraded and read; only the missing last line is reported.
    EXPECT_EQ(Count(), 4);
    ASSERT_EQ(messages.shown().size(), 1u);
    // A sweep entry that is not a pair is reported.
    messages.clear();
    EXPECT_FALSE(doc->ReadFromString(Replace(old, "{ 20, 200, 1, 0, 0.5 }", "{ 20 }"), changed));
    const std::string expected = "Error Reading Document: The document is damaged: a contraption could not be upgraded (line 7)";
    EXPECT_EQ(Texts().at(0).substr(0, expected.size()), expected);
    for (SWContraptionMaker* m : {static_cast<SWContraptionMaker*>(&delay), static_cast<SWContraptionMaker*>(&flanger),
                                  static_cast<SWContraptionMaker*>(&phaser)})
        SWContraptionFactory::Instance().UnregisterMaker(*m);
    // Removes the contraptions made by the three makers while those makers are still in scope.
    doc->New();
}

TEST_F(Document, AFailedSaveLeavesTheOldFileWhole) {
    bool changed;
    ASSERT_TRUE(doc->ReadFromString(kDocument, changed));
    const std::string path = Path("keep.swh");
    Save(path, "the old document\n");
    fs::permissions(path, fs::perms(0640));
    dialogs.saveNames.push_back(path);

    // Static, so that the replacement operations below can use them without capturing anything.
    // Both are set again for each case.
    static int failCode;
    static int calls;
    // Keeps the real operations, so that a case replaces one step and the others still work on the
    // disk. The replaced write and close also call the real ones from here.
    static const SWSafeSave::Ops sys = SWSafeSave::SystemOps();
    // One operation of the save fails: each leaves the old file byte for byte.
    struct Case {
        const char* name;
        SWSafeSave::Ops ops;
        int code;
    };
    const Case cases[] = {
        {"no temporary file", {[](char*) -> int { errno = failCode; return -1; }, sys.write, sys.sync, sys.close, sys.rename}, EACCES},
        {"disk full", {sys.makeTemp, [](int, const void*, std::size_t) -> ssize_t { errno = failCode; return -1; }, sys.sync, sys.close, sys.rename}, ENOSPC},
        {"short writes, then full",
         {sys.makeTemp,
          [](int fd, const void* d, std::size_t n) -> ssize_t {
              // The first three calls each write at most 7 bytes, 21 in all, and the fourth fails.
              // The save must therefore go on after a short write and still notice the error when
              // the file is already partly written.
              if (++calls > 3) {
                  errno = failCode;
                  return -1;
              }
              return sys.write(fd, d, n < 7 ? n : 7);
          },
          sys.sync, sys.close, sys.rename},
         ENOSPC},
        {"flush fails", {sys.makeTemp, sys.write, [](int) -> int { errno = failCode; return -1; }, sys.close, sys.rename}, EIO},
        {"close fails", {sys.makeTemp, sys.write, sys.sync, [](int fd) -> int { sys.close(fd); errno = failCode; return -1; }, sys.rename}, EIO},
        {"rename fails", {sys.makeTemp, sys.write, sys.sync, sys.close, [](const char*, const char*) -> int { errno = failCode; return -1; }}, EXDEV},
    };
    // This save runs with the real operations over the file made above. It gives the document its
    // path, so the saves in the loop ask for no name.
    ASSERT_TRUE(doc->SaveAs()) << "the first save makes the file";
    const std::string saved = Bytes(path);
    EXPECT_EQ(saved, kDocument);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640)) << "the old file's permissions are kept";
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        failCode = k.code;
        calls = 0;
        messages.clear();
        // Moves Lead_3 away from its saved position, so the text to be written differs from the
        // file. Without that, a save that wrongly got through could leave the same bytes and go
        // unnoticed.
        Find("Lead_3")->SetPosition(k.code, 1);
        doc->SetModified();
        {
            // In a block of its own, so that the replacement has ended before the file is checked
            // and the next case begins.
            SWSafeSave::ScopedOps use(k.ops);
            EXPECT_FALSE(doc->Save());
        }
        EXPECT_EQ(Bytes(path), saved);
        EXPECT_TRUE(doc->IsModified());
        // The reason shown must be that of the step that failed: errno has to be kept before any
        // cleaning up, which could change it.
        EXPECT_EQ(Texts(), std::vector<std::string>{std::string("Sablewire: An error occurred while saving the document.\n") +
                                                    std::strerror(k.code)});
        std::vector<std::string> left;
        // Lists the whole test folder, so a leftover is found whatever name it was given.
        for (const auto& e : fs::directory_iterator(tmp.path())) left.push_back(e.path().filename().string());
        EXPECT_EQ(left, std::vector<std::string>{"keep.swh"}) << "no temporary file is left";
    }
    // A folder that is not there.
    messages.clear();
    dialogs.saveNames.push_back(Path("no/such/folder.swh"));
    EXPECT_FALSE(doc->SaveAs());
    // A Save As that fails must not take over the new name; the Save below still goes to the old
    // path.
    EXPECT_EQ(doc->GetPath(), path);
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].icon, plat::MsgIcon::Stop) << "an error, as the export's";
    // And a save that works replaces the file.
    EXPECT_TRUE(doc->Save());
    // The new bytes differ because Lead_3 was moved in the loop, so this shows that the file was
    // really written.
    EXPECT_NE(Bytes(path), saved);
    EXPECT_FALSE(doc->IsModified());
}

// Save As onto a link that points at nothing yet writes the file it names and keeps the link,
// as a plain write would; a document named by something that is no file (a pipe, a socket, a
// folder), to read or to save, is refused at once with the reason, and stays as it was.
TEST_F(Document, SaveAsWritesThroughALinkAndWhatIsNoFileIsRefused) {
    Make("TestGen", "Kept_1");
    const std::string link = Path("link.swh");
    fs::create_symlink(Path("target.swh"), link);
    dialogs.saveNames.push_back(link);
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(doc->GetPath(), link);
    EXPECT_TRUE(fs::is_symlink(link));
    // Reading the target directly proves that the bytes went to the file the link names; the check
    // before it shows that the link was not replaced by a file.
    EXPECT_EQ(Bytes(Path("target.swh")), doc->WriteToString());

    testkit::SpecialFiles special(tmp);
    for (const auto& s : special.Made()) {
        SCOPED_TRACE(s.what);
        messages.clear();
        doc->SetModified();
        dialogs.saveNames.push_back(s.path);
        // Starts as true, so the check for false below holds only if the call really ran and
        // returned false. The same goes for opened further down.
        bool saved = true;
        EXPECT_TRUE(special.ReturnsWithoutWaiting([&] { saved = doc->SaveAs(); }));
        EXPECT_FALSE(saved);
        // The message for a failed save gives only the reason, whereas the one for a failed open
        // further down also names the path.
        EXPECT_EQ(Texts(), std::vector<std::string>{std::string("Sablewire: An error occurred while saving the document.\n") +
                                                    SWDocument::kNotAFileReason});
        EXPECT_EQ(doc->GetPath(), link);
        EXPECT_TRUE(doc->IsModified());

        messages.clear();
        // The refused save left the document modified, so opening asks about the changes first; No
        // takes it on to the special file.
        dialogs.saveAnswers.push_back(FakeDialogs::Save::No);
        bool opened = true;
        EXPECT_TRUE(special.ReturnsWithoutWaiting([&] { opened = doc->OpenPath(s.path); }));
        EXPECT_FALSE(opened);
        EXPECT_EQ(Texts(), std::vector<std::string>{"Sablewire: An error occurred while opening the document.\n" +
                                                    s.path + "\n" + SWDocument::kNotAFileReason});
        EXPECT_NE(Find("Kept_1"), nullptr);
    }
    EXPECT_TRUE(special.Untouched());
}

// Root saving another user's 0600 document leaves it 0600 and that user's, so its owner can
// still write it.
TEST_F(Document, RootsSaveOfAnotherUsersDocumentLeavesItTheirs) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    const std::string path = Path("theirs.swh");
    Save(path, "their document\n");
    ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
    ASSERT_EQ(chmod(path.c_str(), 0600), 0);
    Make("TestGen", "Added_1");
    dialogs.saveNames.push_back(path);
    ASSERT_TRUE(doc->SaveAs());
    EXPECT_EQ(Bytes(path), doc->WriteToString());
    struct stat st {};
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    // A save writes a temporary file and renames it over the old one, so the name now belongs to a
    // new file. Made by root, that file would be root's unless the save gives it the old owner and
    // group.
    EXPECT_EQ(st.st_uid, 65534u);
    EXPECT_EQ(st.st_gid, 65534u);
    // The mask takes in the set-user, set-group and sticky bits as well as the ordinary
    // permissions, so none of these may be added either.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST_F(Document, TheFlowsAskTheirQuestions) {
    using S = FakeDialogs::Save;
    const std::string saved = SavedBefore();
    Save(Path("other.swh"), kDocument);

    // Cancelling the open-file question after the save question changes nothing.
    doc->SetModified();
    dialogs.asked.clear();
    dialogs.saveAnswers = {S::No};
    // No file name is queued, so the second question is cancelled. Open returns true all the same:
    // its result does not say that a file was opened, and the patch and the modified flag show
    // that nothing was.
    EXPECT_TRUE(doc->Open());
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"save changes", "open name"}));
    EXPECT_NE(Find("Before_1"), nullptr);
    EXPECT_TRUE(doc->IsModified());

    // Cancel at the save question stops every flow.
    const std::function<bool()> flows[] = {[&] { return doc->New(); }, [&] { return doc->Open(); },
                                           [&] { return doc->CanClose(); }};
    for (const auto& flow : flows) {
        // A cancelled flow leaves the document modified, so each of the three meets the save
        // question again with its own answer.
        dialogs.saveAnswers = {S::Cancel};
        EXPECT_FALSE(flow());
        EXPECT_NE(Find("Before_1"), nullptr);
    }
    // Saving first, then opening.
    doc->New();
    Make("TestGen", "Before_1");
    dialogs.saveAnswers = {S::Yes};
    // The document is untitled after New, so answering Yes leads to a question for a name before
    // the one for the file to open. All three answers must be ready before Open is called.
    dialogs.saveNames = {saved};
    dialogs.openNames = {Path("other.swh")};
    EXPECT_TRUE(doc->Open());
    // The old patch must reach its file before the new document replaces it, so its contraption is
    // looked for in the saved bytes.
    EXPECT_NE(Bytes(saved).find("\tTestGen\tBefore_1\t"), std::string::npos);
    EXPECT_EQ(doc->GetPath(), Path("other.swh"));

    // Command states.
    bool canSave, canRevert;
    // Just after opening there is nothing to save and nothing to go back to, so both commands are
    // off.
    doc->GetCommandStates(canSave, canRevert);
    EXPECT_FALSE(canSave);
    EXPECT_FALSE(canRevert);
    // Clearing the current preset is enough to count as a change, and that turns both commands on.
    Find("Lead_3")->ClearCurrentPreset();
    doc->GetCommandStates(canSave, canRevert);
    EXPECT_TRUE(canSave);
    EXPECT_TRUE(canRevert);

    // Revert reads the file again, after asking.
    dialogs.revert = false;
    EXPECT_FALSE(doc->Revert());
    dialogs.revert = true;
    // Removes something the file still has, so its return below proves that the file was read
    // again.
    doc->DeleteContraption(Find("Lead_3"));
    EXPECT_TRUE(doc->Revert());
    EXPECT_NE(Find("Lead_3"), nullptr);
    EXPECT_FALSE(doc->IsModified());
    // A revert whose file has since been damaged still changed the patch: it
    // says so (the views must be rebuilt) and the document becomes untitled.
    Save(Path("other.swh"), Replace(kDocument, "end\n", ""));
    // The damaged file lacks only its last line, so all four contraptions come back, but the
    // document loses its path. The second Revert then has no file to read and returns false.
    doc->SetModified();
    EXPECT_TRUE(doc->Revert());
    EXPECT_TRUE(doc->IsUntitled());
    EXPECT_EQ(Count(), 4);
    EXPECT_FALSE(doc->Revert()) << "nothing to revert to";

    // New: an empty patch at 120 beats per minute with the clock stopped at 0.
    doc->SetTempo(90);
    EXPECT_DOUBLE_EQ(doc->GetSamplesPerTick(), 1225.0);
    doc->StartClock();
    // Clock, position and tempo are all moved away from their starting values first, so the checks
    // after New show that it really resets them.
    doc->SetClockPosition(500);
    dialogs.saveAnswers = {S::No};
    EXPECT_TRUE(doc->New());
    EXPECT_EQ(Count(), 0);
    EXPECT_DOUBLE_EQ(doc->GetTempo(), 120.0);
    EXPECT_FALSE(doc->IsClockRunning());
    EXPECT_EQ(doc->GetClockPosition(), 0.0);
    EXPECT_TRUE(doc->IsUntitled());
    EXPECT_EQ(doc->GetTitle(), "");

    // Save on an untitled document asks for a name; so does CanClose's save.
    doc->SetModified();
    dialogs.asked.clear();
    dialogs.saveAnswers = {S::Yes};
    // Yes without a file name means that the changes are not saved, so closing is refused;
    // otherwise they would be lost.
    EXPECT_FALSE(doc->CanClose()) << "no name given";
    EXPECT_EQ(dialogs.asked, (std::vector<std::string>{"save changes", "save name"}));
    dialogs.saveAnswers = {S::No};
    EXPECT_TRUE(doc->CanClose());
}

TEST_F(Document, TempoIsGuarded) {
    // Starts from an unmodified document, so the modified flag checked at the end can only come
    // from the tempo changes.
    MarkSaved();
    const struct {
        double bpm;
        bool accepted;
        double tempo;
    } cases[] = {{90, true, 90}, {0, false, 90}, {-5, false, 90}, {std::numeric_limits<double>::infinity(), false, 90},
                 {std::nan(""), false, 90}, {5000, true, 999}, {0.25, true, 1}};
    // The cases share one document and their order matters: the refused values must leave the 90
    // set by the first. Finite values above zero are accepted but limited, so 5000 gives 999 and
    // 0.25 gives 1.
    for (const auto& k : cases) {
        SCOPED_TRACE(k.bpm);
        EXPECT_EQ(doc->SetTempo(k.bpm), k.accepted);
        EXPECT_DOUBLE_EQ(doc->GetTempo(), k.tempo);
    }
    EXPECT_TRUE(doc->IsModified());
}

TEST_F(Document, TitlesComeFromTheFileName) {
    // The title is what follows the last slash or backslash, up to the last dot: "Song.v2.swh"
    // keeps "Song.v2". In ".hidden" the last dot is the first character, so nothing is left.
    const struct {
        const char* path;
        const char* title;
    } cases[] = {{"/a/b/Song.v2.swh", "Song.v2"}, {"C:\\Patches\\Old.swh", "Old"}, {"plain", "plain"}, {"/x/.hidden", ""}};
    // The smallest document that can be opened: its Read succeeds without touching the disk, so
    // the made-up paths need no files.
    struct Titled : KWDocument {
        explicit Titled(KWDocumentDialogs& d) : KWDocument(d) {}
        void Clear() override {}
        bool Read(const std::string&, bool& changed) override {
            changed = false;
            return true;
        }
        bool Write(const std::string&) override { return true; }
    };
    for (const auto& k : cases) {
        Titled t(dialogs);
        ASSERT_TRUE(t.OpenPath(k.path));
        EXPECT_EQ(t.GetTitle(), k.title) << k.path;
    }
}

TEST_F(Document, GraphChangesReleaseBothLocksOnEveryPath) {
    // Tries both locks from a second thread, so that a lock the calling thread still holds shows
    // as taken. A lock it does get is released at once, and the join makes the two results ready
    // to read.
    auto lockedElsewhere = [&] {
        bool context = false, global = false;
        std::thread t([&] {
            context = !doc->GetContext().TryLock();
            if (!context) doc->GetContext().Unlock();
            global = !SWGlobalGraphLock().TryLock();
            if (!global) SWGlobalGraphLock().Unlock();
        });
        t.join();
        return context || global;
    };
    SWContraption* a = Make("TestGen");
    SWContraption* s = Make("Sink");
    EXPECT_FALSE(lockedElsewhere());
    // The exception leaves in the middle of a graph change, so the locks must be released while
    // the stack unwinds.
    EXPECT_THROW(doc->CreateContraptionByType("Nope"), SWUnknownContraptionTypeError);
    EXPECT_FALSE(lockedElsewhere());
    // Connecting, disconnecting, deleting, a good read and a read with an unknown type follow one
    // another; the single check at the end covers them all.
    doc->Connect(*a, 0, *s, 0);
    doc->Connect(*a, 3, *s, 0);
    doc->Disconnect(*a, 0, *s, 0);
    doc->DeleteContraption(a);
    bool changed;
    doc->ReadFromString(kDocument, changed);
    doc->ReadFromString(Replace(kDocument, "\tSink\tSink_1", "\tNope\tNope_1\t{ }\n\tSink\tSink_1"), changed);
    EXPECT_FALSE(lockedElsewhere());

    // While the engine holds the locks, a graph change waits for it.
    std::atomic<bool> done{false};
    // Declared outside the block so that it can be joined after the locks are released.
    std::thread ui;
    {
        SWGraphLocks engine(doc->GetContext());
        ui = std::thread([&] {
            doc->CreateContraptionByType("TestGen");
            done = true;
        });
        // Gives the other thread time to reach the locks. If it is slow to start, done is still
        // false and the check holds.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(done);
    }
    // Must come after the block: joining while the locks are held would wait for a thread that is
    // itself waiting for them.
    ui.join();
    EXPECT_TRUE(done);
}

// A maker's slow preparation (loading a library) runs while the audio can
// still take the locks.
TEST_F(Document, MakersPrepareBeforeTheLocks) {
    struct PreparingMaker : GenMaker {
        PreparingMaker() : GenMaker("Slow", "Effects", 0, false) {}
        void Prepare() override {
            // Tries the lock from another thread, which stands in for the audio. It is joined
            // before Prepare returns, so nothing else touches locksFree at the same time.
            std::thread t([this] {
                const bool free = SWGlobalGraphLock().TryLock();
                if (free) SWGlobalGraphLock().Unlock();
                locksFree.push_back(free);
            });
            t.join();
        }
        std::vector<bool> locksFree;
    } slow;
    const int index = SWContraptionFactory::Instance().RegisterMaker(slow);
    // Covers both ways to make a contraption, by the index that registration returned and by type
    // name.
    SWContraption* a = doc->CreateContraption(index);
    SWContraption* b = doc->CreateContraptionByType("Slow");
    EXPECT_TRUE(a && b);
    // Two entries mean that Prepare ran once for each contraption, and both being true means that
    // the global lock was free each time.
    EXPECT_EQ(slow.locksFree, (std::vector<bool>{true, true}));
    // The contraptions go first and then the registration, all before the local maker is
    // destroyed.
    doc->DeleteContraption(a);
    doc->DeleteContraption(b);
    SWContraptionFactory::Instance().UnregisterMaker(slow);
}
