/*
 * Turns a set of contraptions and their links into clipboard text and makes them again from such
 * text. Writing moves each contraption to its relative place for as long as its line is written.
 * Pasting works in two stages: Parse checks the layout of the whole text without touching the
 * document, then PastePatchFragment takes the graph locks, creates the contraptions and finally
 * connects them. Links are resolved through the names in the text, and a contraption whose values
 * cannot be read undoes everything created before it.
 */
#include "app/PatchFragment.h"

#include <map>
#include <sstream>

#include "core/document/DocumentText.h"
#include "core/document/GraphLocks.h"
#include "core/document/SWDocument.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWUnknownContraptionTypeError.h"
#include "core/signal/PropertyText.h"

namespace {

constexpr std::string_view kContraptions = "contraptions:";

// Puts a contraption's place back however its line's writing ends.
class PlaceKeeper {
public:
    // The place is read on construction and set again on destruction, so an exception from the
    // writing restores it too.
    explicit PlaceKeeper(SWContraption& c) : c_(c) { c_.GetPosition(x_, y_); }
    ~PlaceKeeper() { c_.SetPosition(x_, y_); }
    PlaceKeeper(const PlaceKeeper&) = delete;
    PlaceKeeper& operator=(const PlaceKeeper&) = delete;
    int X() const { return x_; }
    int Y() const { return y_; }

private:
    SWContraption& c_;
    int x_ = 0, y_ = 0;
};

// The fragment as read: its lines, checked, before anything is made.
struct ParsedLink {
    std::string source, destination;
    std::int32_t outlet = 0, inlet = 0;
};
struct ParsedFragment {
    std::vector<std::string> contraptionLines;  // without their TAB
    std::vector<ParsedLink> links;
};

// Splits the text into lines and sorts the TAB-indented ones by the heading above them. A line
// without a TAB is a heading, and a blank one counts as unknown, so indented lines after it are
// skipped until the next known heading. Anything after "end" is ignored.
bool Parse(const std::string& text, ParsedFragment& out, std::string& why) {
    enum class Section { None, Contraptions, Connections, Other } section = Section::None;
    std::size_t start = 0;
    bool seenEnd = false;
    while (start < text.size() && !seenEnd) {
        std::size_t end = text.find('\n', start);
        // A last line without a line feed runs to the end of the text; start then lies past the
        // size and the loop stops.
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();

        if (line.empty() || line[0] != '\t') {
            if (line == "end") seenEnd = true;
            else if (line == kContraptions) section = Section::Contraptions;
            else if (line == "connections:") section = Section::Connections;
            else section = Section::Other;
            continue;
        }
        if (section == Section::Contraptions) {
            // Only type and name are checked here, which lets the paste read both again without
            // testing; the values after them are judged by ReadFromText.
            std::istringstream ls(line);
            std::string type, name;
            if (!ReadToken(ls, type) || !ReadToken(ls, name)) {
                why = "a contraption line names no type or no contraption";
                return false;
            }
            out.contraptionLines.push_back(line.substr(1));
        } else if (section == Section::Connections) {
            std::istringstream ls(line);
            ParsedLink l;
            if (!ReadToken(ls, l.source) || !proptext::ReadInt(ls, l.outlet) || !ReadToken(ls, l.destination) ||
                !proptext::ReadInt(ls, l.inlet)) {
                why = "a connection could not be read";
                return false;
            }
            out.links.push_back(std::move(l));
        }
        // The lines of any other section are not ours: skipped.
    }
    if (!seenEnd) {
        why = "it ends before its \"end\" line, so part of it is missing";
        return false;
    }
    return true;
}

}  // namespace

// A cheap test of the first 13 characters, with at least one more required; text that passes can
// still be refused by Parse.
bool IsPatchFragmentText(const std::string& text) {
    // More than the keyword: an empty fragment has its "end" after it.
    return text.size() > kContraptions.size() && text.compare(0, kContraptions.size(), kContraptions) == 0;
}

std::string WritePatchFragment(const std::vector<SWContraption*>& contraptions,
                               const std::vector<SWFragmentLink>& links, int left, int top) {
    std::ostringstream os;
    // The classic locale keeps the user's regional number format out of the text, so it reads back
    // the same elsewhere.
    os.imbue(std::locale::classic());
    proptext::Put(os, "contraptions:\n");
    for (SWContraption* c : contraptions) {
        PlaceKeeper keep(*c);
        // With left 100 and top 50, a box at (120, 80) is written as (20, 30) and is back at (120,
        // 80) when keep goes out of scope.
        c->SetPosition(keep.X() - left, keep.Y() - top);
        proptext::Put(os, "\t");
        c->WriteToText(os);
        proptext::Put(os, "\n");
    }
    proptext::Put(os, "connections:\n");
    for (const SWFragmentLink& l : links) {
        proptext::Put(os, "\t" + l.source->GetName() + "\t" + proptext::FormatInt(l.outlet) + "\t" +
                              l.destination->GetName() + "\t" + proptext::FormatInt(l.inlet) + "\n");
    }
    proptext::Put(os, "end\n");
    return os.str();
}

bool PastePatchFragment(SWDocument& doc, const std::string& text, SWPastedFragment& pasted, std::string& why) {
    pasted = {};
    ParsedFragment parsed;
    if (!Parse(text, parsed, why)) return false;

    // Held until the function returns, so takeBack also runs under the locks.
    SWGraphLocks locks(doc.GetContext());
    // Maps the name in the text to the contraption made for it, whatever name that has in the
    // document. If a name occurs twice, the later line wins and gets the links.
    std::map<std::string, SWContraption*, std::less<>> byClipboardName;
    // A damaged line takes back what this paste made so far.
    auto takeBack = [&] {
        // Newest first. No links need undoing, since connecting starts only after every
        // contraption has been read.
        for (auto it = pasted.contraptions.rbegin(); it != pasted.contraptions.rend(); ++it) doc.DeleteContraption(*it);
        pasted = {};
    };
    try {
        for (const std::string& line : parsed.contraptionLines) {
            std::istringstream ls(line);
            std::string type, name;
            ReadToken(ls, type);
            ReadToken(ls, name);
            SWContraption* c = nullptr;
            try {
                c = doc.CreateContraptionByType(type, name);
            } catch (const SWUnknownContraptionTypeError&) {
                continue;
            }
            if (!c) continue;
            // Recorded before its values are read, so that a failure in ReadFromText has takeBack
            // delete this one as well.
            byClipboardName[name] = c;
            pasted.contraptions.push_back(c);
            // Goes on in the same stream, just after the type and name.
            c->ReadFromText(ls);
            if (ls.fail()) {
                why = "the values of " + name + " could not be read";
                takeBack();
                return false;
            }
        }
    } catch (...) {
        takeBack();
        throw;
    }
    // Done after all contraptions exist, so a link may name one from any line.
    for (const ParsedLink& l : parsed.links) {
        const auto s = byClipboardName.find(l.source);
        const auto d = byClipboardName.find(l.destination);
        if (s == byClipboardName.end() || d == byClipboardName.end()) continue;
        if (doc.Connect(*s->second, l.outlet, *d->second, l.inlet))
            pasted.links.push_back({s->second, l.outlet, d->second, l.inlet});
    }
    return true;
}
