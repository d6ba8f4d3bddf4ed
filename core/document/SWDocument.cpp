/*
 * Keeps the one patch document: it changes the signal graph under the graph locks and converts the
 * whole patch to and from its text. Reading splits the text into lines, settles the header, and
 * only then clears the old patch and hands each section to its reader. Faults are collected in a
 * ReadResult rather than stopping the read, so as much as possible is kept and the user gets the
 * damage in one message. The contraptions themselves live in the factory singleton, which the
 * reading, writing and deleting code shares. Slow or window-related work, such as preparing makers
 * and opening editors, stays outside the locks.
 */
#include "core/document/SWDocument.h"

#include <cerrno>
#include <cstring>
#include <optional>
#include <sstream>
#include <unordered_set>

#include "core/document/DocumentText.h"
#include "core/document/DocumentUpgrade.h"
#include "core/document/GraphLocks.h"
#include "core/document/SWSafeSave.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWPropControllerTable.h"
#include "core/patch/SWUnknownContraptionTypeError.h"
#include "core/patch/TContraptionFormState.h"
#include "core/signal/PropertyText.h"
#include "platform/files/BinaryFile.h"
#include "platform/seams/editors.h"
#include "platform/seams/messages.h"

namespace {

// Set by CreateInstance and cleared by the destructor, so a new document can be made after the old
// one is deleted.
SWDocument* g_document = nullptr;

using proptext::Put;

void ShowOk(const std::string& caption, const std::string& text) {
    plat::Messages().Show(caption, text, plat::MsgButtons::Ok, plat::MsgIcon::None);
}

// A file that could not be saved or opened: the stop icon, as the export's own error box.
void ShowError(const std::string& text) {
    plat::Messages().Show(SWDocument::kMessageCaption, text, plat::MsgButtons::Ok, plat::MsgIcon::Stop);
}

// The lines of a text, CRLF and LF alike; no length limit.
std::vector<std::string> SplitLines(const std::string& text) {
    // A final line feed adds no empty line, but blank lines inside the text are kept so that
    // indexes still match line numbers: "a\r\n\nb\n" gives "a", "" and "b".
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text, start, stop - start);
        if (last) break;
        start = end + 1;
    }
    return lines;
}

std::string TrimEnd(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.pop_back();
    return s;
}

bool IsTabLine(const std::string& line) { return !line.empty() && line[0] == '\t'; }

// What went wrong while reading, for the one message at the end.
class Damage {
public:
    void Add(std::size_t lineIndex, const char* what) {
        if (count_++ == 0) {
            line_ = lineIndex + 1;
            what_ = what;
        }
    }
    bool Any() const { return count_ > 0; }
    std::string Text() const {
        std::string text = "The document is damaged: " + what_;
        if (line_ > 0) text += " (line " + std::to_string(line_) + ")";
        if (count_ > 1) text += ", and " + std::to_string(count_ - 1) + " more fault(s)";
        text +=
            ".\n\nWhat could be read has been opened as an untitled document, so that saving it "
            "cannot replace the original file.";
        return text;
    }
    void AtEnd(const char* what) {
        if (count_++ == 0) {
            line_ = 0;
            what_ = what;
        }
    }

private:
    int count_ = 0;
    std::size_t line_ = 0;
    std::string what_;
};

// What reading leaves to be done or told once the text is read.
struct ReadResult {
    Damage damage;
    std::vector<std::string> unknownTypes;
    // These pointers are not owned and may outlive their contraptions; OpenRequestedEditors checks
    // them before use.
    std::vector<SWContraption*> editorsWanted;
    bool unmade = false;  // a known type made no contraption
};

// The header: ".swh" and the version. A 0.5 text is upgraded in place (what
// could not be upgraded is damage); an older version looks for a header on
// the next line. The index of the current header, or none after telling why
// the text is no document this program can open.
std::optional<std::size_t> ReadHeader(std::vector<std::string>& lines, Damage& damage) {
    std::size_t first = 0;
    for (;;) {
        // Past the last line an empty string is parsed, which fails the ".swh" test, so the loop
        // ends even when no usable header follows.
        std::istringstream header(first < lines.size() ? lines[first] : std::string());
        std::string word;
        float version = 0.0f;
        std::getline(header, word, ' ');
        if (word != ".swh" || !proptext::ReadFloat(header, version)) {
            ShowOk(SWDocument::kReadErrorCaption, "The specified file is not a Sablewire document.");
            return std::nullopt;
        }
        if (version > 0.6f) {
            ShowOk(SWDocument::kReadErrorCaption,
                   "The specified document was created by a newer version of Sablewire and cannot be opened.");
            return std::nullopt;
        }
        // The comparisons are exact because both sides are float; held as a double, 0.6 would not
        // equal 0.6f.
        if (version == 0.6f) return first;
        if (version == 0.5f) {
            std::vector<std::size_t> bad;
            // The upgrade gets a copy of the lines below the header, since lines itself is
            // replaced by the result. The loop then starts over at the top of the new text, whose
            // header has to pass the same tests.
            const std::vector<std::string> old(lines.begin() + static_cast<std::ptrdiff_t>(first) + 1, lines.end());
            lines = SplitLines(UpgradeOldDocument(old, bad));
            for (std::size_t b : bad) damage.Add(b + 1, "a contraption could not be upgraded");
            first = 0;
            continue;
        }
        // With an older version only the index moves on, so the next line must itself be a header
        // or the text is refused.
        ++first;
    }
}

// A section: its header line and the lines below it that start with a tab.
struct Section {
    std::string name;             // the header without trailing blanks
    std::size_t header;           // the header's line
    std::size_t begin, end;       // the lines below it
    std::optional<double> tempo;  // the value of "tempo:", when it could be read
};

// The section whose header is at `at`. The tempo is read from the next line
// whether or not it starts with a tab; a line that holds no number is left to
// be read as a header.
Section SectionAt(const std::vector<std::string>& lines, std::size_t at) {
    // Starts as a section without lines, begin and end both just below the header; end then grows
    // over the lines that belong to it.
    Section s{TrimEnd(lines[at]), at, at + 1, at + 1, std::nullopt};
    if (s.name == "tempo:" && s.begin < lines.size()) {
        std::istringstream ls(lines[s.begin]);
        double bpm = 0.0;
        // After "tempo:", a line "120" is taken even without its tab. If the line is
        // "contraptions:" instead, end stays at begin and the caller meets that line as the next
        // header.
        if (proptext::ReadDouble(ls, bpm)) {
            s.tempo = bpm;
            s.end = s.begin + 1;
        }
    }
    while (s.end < lines.size() && IsTabLine(lines[s.end])) ++s.end;
    return s;
}

void ReadTempo(const Section& s, MGDynSigContext& context, Damage& damage) {
    // Points at the value's line when there is one, otherwise at the "tempo:" header. Reached both
    // when no number was found and when the context refuses the number.
    if (!s.tempo || !context.SetTempo(*s.tempo))
        damage.Add(s.begin < s.end ? s.begin : s.header, "the tempo could not be read");
}

// Whether the windows' application data took the section as its own.
bool ReadAppDataSection(const std::vector<std::string>& lines, const Section& s, SWDocAppData& appData,
                        Damage& damage) {
    // The lines are joined again so that the windows get a stream that ends with their section and
    // cannot read into the next one.
    std::string body;
    for (std::size_t k = s.begin; k < s.end; ++k) body += lines[k] + "\n";
    std::istringstream section(body);
    // False means the section is not theirs, and ReadSections goes on to compare its name with the
    // document's own sections. A damaged one still counts as theirs.
    if (!appData.ReadSection(lines[s.header], section)) return false;
    if (section.fail()) damage.Add(s.header, "a window section could not be read");
    return true;
}

void ReadContraptions(const std::vector<std::string>& lines, const Section& s, MGDynSigContext& context,
                      ReadResult& result) {
    SWContraptionFactory& factory = SWContraptionFactory::Instance();
    for (std::size_t k = s.begin; k < s.end; ++k) {
        std::istringstream ls(lines[k]);
        std::string type;
        // The type is read from a second stream, so ls still stands at the start of the line for
        // the factory. Prepare has to run here, before the locks are taken below.
        if (std::istringstream peek(lines[k]); ReadToken(peek, type))
            if (SWContraptionMaker* maker = factory.FindMaker(type)) maker->Prepare();
        SWContraption* c = nullptr;
        try {
            // The locks are taken for each line, not for the whole section, so the audio thread
            // can get in between. They sit inside the try block and are therefore released before
            // the handler runs.
            SWGraphLocks locks(context);
            c = factory.ReadContraption(ls, context);
        } catch (const SWUnknownContraptionTypeError& e) {
            // The name is kept for the report at the end, and the remaining lines are still read.
            result.unknownTypes.push_back(e.GetTypeName());
            continue;
        }
        // A failed stream counts as damage even if a contraption came out of it; unmade is only
        // for a line that was read properly and still gave none.
        if (ls.fail()) result.damage.Add(k, "a contraption could not be read");
        // Its maker said why; saving over the file would drop its line.
        else if (!c) result.unmade = true;
        if (c && c->GetFormState().IsFormRequested()) result.editorsWanted.push_back(c);
    }
}

void ReadConnections(const std::vector<std::string>& lines, const Section& s, MGDynSigContext& context,
                     Damage& damage) {
    SWContraptionFactory& factory = SWContraptionFactory::Instance();
    for (std::size_t k = s.begin; k < s.end; ++k) {
        std::istringstream ls(lines[k]);
        std::string source, destination;
        std::int32_t outlet = 0, inlet = 0;
        // A line holds source, outlet, destination and inlet, so "A 0 B 1" with tabs between joins
        // outlet 0 of A to inlet 1 of B.
        if (!ReadToken(ls, source) || !proptext::ReadInt(ls, outlet) || !ReadToken(ls, destination) ||
            !proptext::ReadInt(ls, inlet)) {
            damage.Add(k, "a connection could not be read");
            continue;
        }
        SWContraption* from = factory.FindContraption(source);
        SWContraption* to = factory.FindContraption(destination);
        // An end that was not made, for instance because its type is unknown, drops the connection
        // without adding damage of its own.
        if (!from || !to) continue;
        SWGraphLocks locks(context);
        context.Connect(from->GetProcessor(), outlet, to->GetProcessor(), inlet);
    }
}

void ReadControllers(const std::vector<std::string>& lines, const Section& s, Damage& damage) {
    SWContraptionFactory& factory = SWContraptionFactory::Instance();
    for (std::size_t k = s.begin; k < s.end; ++k) {
        std::istringstream ls(lines[k]);
        std::string name;
        if (!ReadToken(ls, name)) {
            damage.Add(k, "a controller line could not be read");
            continue;
        }
        SWContraption* c = factory.FindContraption(name);
        // A contraption that is missing or has no controller table makes the line pass unread, and
        // this is not counted as damage.
        if (!c || !c->GetControllerTable()) continue;
        c->GetControllerTable()->ReadFromText(ls);
        if (ls.fail()) damage.Add(k, "a MIDI controller could not be read");
    }
}

// The sections from `first` up to the "end" line. Any section that is not
// this program's is skipped with its lines.
void ReadSections(const std::vector<std::string>& lines, std::size_t first, MGDynSigContext& context,
                  SWDocAppData* appData, ReadResult& result) {
    for (std::size_t i = first; i < lines.size();) {
        const Section s = SectionAt(lines, i);
        // Moved on before the section is handled, so every continue below is safe from looping;
        // end is at least one past the header.
        i = s.end;
        if (s.name == "end") return;
        if (s.name == "tempo:") {
            ReadTempo(s, context, result.damage);
            continue;
        }
        // The windows are asked before the document's own names are tried, but after "end" and
        // "tempo:", which they never see.
        if (appData && ReadAppDataSection(lines, s, *appData, result.damage)) continue;
        if (s.name == "contraptions:")
            ReadContraptions(lines, s, context, result);
        else if (s.name == "connections:")
            ReadConnections(lines, s, context, result.damage);
        else if (s.name == "controllers:")
            ReadControllers(lines, s, result.damage);
    }
    // Reached only when the lines run out, since "end" returns from inside the loop. This is how a
    // text cut off between two sections is noticed.
    result.damage.AtEnd("it ends before its \"end\" line, so part of it may be missing");
}

// Editors open only once the text is read, with no graph lock held, for the
// contraptions still there.
void OpenRequestedEditors(const std::vector<SWContraption*>& editorsWanted) {
    if (editorsWanted.empty()) return;
    const SWContraptionFactory& factory = SWContraptionFactory::Instance();
    // Wanted pointers are only compared by address with the factory's present contraptions, so one
    // that has been deleted meanwhile is never dereferenced.
    std::unordered_set<const SWContraption*> live;
    for (int k = 0; k < factory.GetContraptionCount(); ++k) live.insert(factory.GetContraption(k));
    std::vector<SWContraption*> still;
    for (SWContraption* c : editorsWanted)
        if (live.count(c)) still.push_back(c);
    SWContraption::ShowRequestedForms(still);
}

}  // namespace

SWDocument* SWDocument::CreateInstance(SWDocumentDialogs& dialogs, std::unique_ptr<SWDocAppData> appData) {
    // When a document exists already, both arguments are ignored and the appData passed in is
    // destroyed on return.
    if (!g_document) g_document = new SWDocument(dialogs, std::move(appData));
    return g_document;
}

SWDocument* SWDocument::Instance() { return g_document; }

SWDocument::SWDocument(SWDocumentDialogs& dialogs, std::unique_ptr<SWDocAppData> appData)
    : KWDocument(dialogs), docDialogs_(dialogs), appData_(std::move(appData)) {
    SWGlobalGraphLock();  // exists before the first graph change
    context_ = std::make_unique<MGDynSigContext>();
}

SWDocument::~SWDocument() {
    // Must come first, as it locks and uses the context and finds the contraptions through the
    // factory. Both may go only when no contraption is left. g_document is cleared last, so
    // Instance still answers while the contraptions are being destroyed.
    DeleteAllContraptions();
    context_.reset();
    appData_.reset();
    SWIOContraptionPool::DestroyInstance();
    SWContraptionFactory::Destroy();
    if (g_document == this) g_document = nullptr;
}

void SWDocument::DeleteAllContraptions() {
    // The editors go as one batch too; the pane catches up once the locks are let go.
    plat::EditorBatch editors;
    // Declared after the editor batch, so the locks are released before the batch ends.
    SWGraphLocks locks(*context_);
    // Out of the order all at once, so that each pipe goes without a look for itself in it and
    // the order is rebuilt once, not after each.
    context_->HoldOrder();
    context_->ClearOrder();
    // The loop relies on each deletion lowering the factory's count; it takes the last index each
    // time until none is left.
    SWContraptionFactory& factory = SWContraptionFactory::Instance();
    while (factory.GetContraptionCount() > 0) delete factory.GetContraption(factory.GetContraptionCount() - 1);
    context_->ReleaseOrder();
}

// Types

int SWDocument::GetMakerCount() const { return SWContraptionFactory::Instance().GetMakerCount(); }

bool SWDocument::GetMakerInfo(int i, std::string& typeName, std::string& category) const {
    const SWContraptionMaker* maker = SWContraptionFactory::Instance().GetMaker(i);
    if (!maker) return false;
    typeName = maker->GetTypeName();
    category = maker->GetCategory();
    return true;
}

bool SWDocument::CanCreate(int i) const {
    const SWContraptionMaker* maker = SWContraptionFactory::Instance().GetMaker(i);
    return maker && maker->CanCreate();
}

// Graph changes

SWContraption* SWDocument::CreateContraption(int makerIndex) {
    // Prepare runs without the graph locks, so the audio thread need not wait for it.
    if (SWContraptionMaker* maker = SWContraptionFactory::Instance().GetMaker(makerIndex)) maker->Prepare();
    SWContraption* c;
    {
        SWGraphLocks locks(*context_);
        c = SWContraptionFactory::Instance().CreateByIndex(makerIndex, {});
        // Attached under the same locks that cover the making, so the audio thread cannot run
        // between the two steps. In ReadContraption the factory is handed the context instead.
        if (c) c->GetProcessor()->SetContext(context_.get());
    }
    if (c) SetModified();
    return c;
}

SWContraption* SWDocument::CreateContraptionByType(std::string_view typeName, std::string_view requestedName) {
    if (SWContraptionMaker* maker = SWContraptionFactory::Instance().FindMaker(typeName)) maker->Prepare();
    SWContraption* c;
    {
        SWGraphLocks locks(*context_);
        // If this throws for an unknown type, the scope releases the locks and the document is not
        // marked modified.
        c = SWContraptionFactory::Instance().CreateByType(typeName, requestedName);
        if (c) c->GetProcessor()->SetContext(context_.get());
    }
    if (c) SetModified();
    return c;
}

SWContraption* SWDocument::ReadContraption(std::istream& is) {
    SWContraption* c;
    {
        SWGraphLocks locks(*context_);
        c = SWContraptionFactory::Instance().ReadContraption(is, *context_);
    }
    // Set whatever the factory returned, unlike in the two creating methods, which mark the
    // document only when they made something.
    SetModified();
    return c;
}

SWDocument::OrderHold::OrderHold(SWDocument& document) : context_(*document.context_) {
    // The locks last only for the constructor; what stays until the destructor is the hold.
    // Changes made in between can therefore take the locks themselves.
    SWGraphLocks locks(context_);
    context_.HoldOrder();
}

SWDocument::OrderHold::~OrderHold() {
    SWGraphLocks locks(context_);
    context_.ReleaseOrder();
}

void SWDocument::DeleteContraption(SWContraption* contraption) {
    if (!contraption) return;
    {
        SWGraphLocks locks(*context_);
        // Deleted under the locks because the audio thread may otherwise be processing it.
        delete contraption;
    }
    SetModified();
}

bool SWDocument::Connect(SWContraption& source, int outlet, SWContraption& destination, int inlet) {
    bool ok;
    {
        SWGraphLocks locks(*context_);
        ok = context_->Connect(source.GetProcessor(), outlet, destination.GetProcessor(), inlet);
    }
    // The flag is set after the locks are let go, and a refused connection leaves the document
    // unmodified.
    if (ok) SetModified();
    return ok;
}

bool SWDocument::Disconnect(SWContraption& source, int outlet, SWContraption& destination, int inlet) {
    bool ok;
    {
        SWGraphLocks locks(*context_);
        ok = context_->Disconnect(source.GetProcessor(), outlet, destination.GetProcessor(), inlet);
    }
    if (ok) SetModified();
    return ok;
}

int SWDocument::GetContraptionCount() const { return SWContraptionFactory::Instance().GetContraptionCount(); }

SWContraption* SWDocument::GetContraption(int i) const { return SWContraptionFactory::Instance().GetContraption(i); }

void SWDocument::Reset() { context_->Reset(); }

void SWDocument::ProcessBlock() { context_->ProcessBlock(); }

bool SWDocument::SetTempo(double bpm) {
    if (!context_->SetTempo(bpm)) return false;
    SetModified();
    return true;
}

// Runs for a new document and before a text is read. The clock and tempo return to their defaults,
// so a text without a "tempo:" section plays at 120.
void SWDocument::Clear() {
    DeleteAllContraptions();
    context_->StopClock();
    context_->SetClockPosition(0.0);
    // Goes to the context directly, because the document's own SetTempo would mark the cleared
    // document modified.
    context_->SetTempo(120.0);
}

// Writing

std::string SWDocument::WriteToString() {
    std::ostringstream os;
    // Keeps a global locale from bringing its decimal comma or digit grouping into the file.
    os.imbue(std::locale::classic());
    Put(os, ".swh 0.6\n");
    Put(os, "tempo:\n\t");
    Put(os, proptext::FormatDouble(GetTempo()));
    Put(os, "\n");
    if (appData_) appData_->WriteSections(os);

    const SWContraptionFactory& factory = SWContraptionFactory::Instance();
    const int count = factory.GetContraptionCount();
    // Contraptions must come before the two sections below, which refer to them by name: the
    // reader looks each name up as it meets the line and does not come back to it.
    Put(os, "contraptions:\n");
    for (int i = 0; i < count; ++i) {
        Put(os, "\t");
        factory.GetContraption(i)->WriteToText(os);
        Put(os, "\n");
    }
    Put(os, "connections:\n");
    // Connections are listed from the destination's side, so each is written once. The inner loop
    // ends when GetConnection returns false; an entry without a source is skipped but does not end
    // it.
    for (int i = 0; i < count; ++i) {
        const SWContraption* destination = factory.GetContraption(i);
        SWContraption::Connection c;
        for (int k = 0; destination->GetConnection(k, c); ++k) {
            if (!c.source) continue;
            Put(os, "\t");
            Put(os, c.source->GetName());
            Put(os, "\t");
            Put(os, proptext::FormatInt(c.outlet));
            Put(os, "\t");
            Put(os, destination->GetName());
            Put(os, "\t");
            Put(os, proptext::FormatInt(c.inlet));
            Put(os, "\n");
        }
    }
    Put(os, "controllers:\n");
    for (int i = 0; i < count; ++i) {
        const SWContraption* c = factory.GetContraption(i);
        const SWPropControllerTable* table = c->GetControllerTable();
        if (!table || !table->HasControllers()) continue;
        Put(os, "\t");
        Put(os, c->GetName());
        Put(os, "\t");
        table->WriteToText(os);
        Put(os, "\n");
    }
    // Without this line the reader reports the document as damaged.
    Put(os, "end\n");
    return os.str();
}

bool SWDocument::Write(const std::string& path) {
    // The whole text is built before the file is touched, so an exception while writing it out
    // leaves the saved document as it was.
    const std::string text = WriteToString();
    std::string reason;
    if (SWSafeSave::Save(path, text, reason)) return true;
    ShowError("An error occurred while saving the document.\n" + reason);
    return false;
}

// Reading

bool SWDocument::Read(const std::string& path, bool& changed) {
    changed = false;
    std::string text;
    int error = 0;
    std::string reason;
    switch (plat::ReadRegularFile(path, kMaxDocumentBytes, text, error)) {
        case plat::ReadWholeResult::Read: {
            // Resets the flag on every way out, exceptions included. ReadFromString called on its
            // own leaves IsOpeningFile false.
            struct Opening {
                bool& flag;
                explicit Opening(bool& f) : flag(f) { flag = true; }
                ~Opening() { flag = false; }
            } opening(openingFile_);
            return ReadFromString(std::move(text), changed);
        }
        case plat::ReadWholeResult::NotAFile: reason = kNotAFileReason; break;
        case plat::ReadWholeResult::TooLarge: reason = kTooLargeReason; break;
        case plat::ReadWholeResult::CannotOpen:
        // A failure that gave no error number is told as a general input/output error rather than
        // as success.
        case plat::ReadWholeResult::ReadFailed: reason = std::strerror(error ? error : EIO); break;
    }
    ShowError("An error occurred while opening the document.\n" + path + "\n" + reason);
    return false;
}

bool SWDocument::ReadFromString(std::string text, bool& changed) {
    changed = false;
    std::vector<std::string> lines = SplitLines(text);
    text.clear();
    ReadResult result;
    const std::optional<std::size_t> header = ReadHeader(lines, result.damage);
    // Nothing has been cleared yet, so a text with a bad header leaves the current patch in place
    // and changed false.
    if (!header) return false;

    Clear();
    changed = true;
    {
        OrderHold held(*this);  // the connections wait for one rebuild, when everything is in
        ReadSections(lines, *header + 1, *context_, appData_.get(), result);
    }
    // Comes after the hold's scope, when the order has been rebuilt, and before the reports below.
    OpenRequestedEditors(result.editorsWanted);

    if (!result.unknownTypes.empty()) docDialogs_.ReportUnknownContraptions(result.unknownTypes);
    if (result.damage.Any()) ShowOk(kReadErrorCaption, result.damage.Text());
    // False with changed true means that the patch was replaced but is incomplete. The unmade case
    // shows no message here, since its maker has already given one, but it must still count as a
    // failure.
    return result.unknownTypes.empty() && !result.damage.Any() && !result.unmade;
}
