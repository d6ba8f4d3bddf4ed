/*
 * Rewrites an old document line by line, changing only indented lines under "contraptions:" whose
 * type is SDelay, Phaser or Flanger. UpgradeOldDocument picks the entry function for the type, and
 * UpgradeEntries applies it to the properties and then to each preset within the outer braces.
 * Values move as text and are never parsed as numbers, so their spelling survives. An upgraded
 * line is built in a stream of its own and joins the result only when all of its entries were
 * read.
 */
#include "core/document/DocumentUpgrade.h"

#include <iterator>
#include <sstream>

#include "core/signal/PropertyText.h"

namespace {

using proptext::Put;

// One value of a braces text: everything up to the next "," or "}", trimmed;
// sep gets that separator. False at the end of the input.
bool ReadValue(std::istream& in, std::string& value, char& sep) {
    value.clear();
    proptext::SkipBlanks(in);
    for (int ch; (ch = in.get()) != std::char_traits<char>::eof();) {
        if (ch == ',' || ch == '}') {
            while (!value.empty() && (value.back() == ' ' || value.back() == '\t')) value.pop_back();
            sep = static_cast<char>(ch);
            // An empty value, as in "{ a, , b }", is refused here without failing the stream; the
            // callers do that through Fail.
            return !value.empty();
        }
        value.push_back(static_cast<char>(ch));
    }
    in.setstate(std::ios::failbit);
    return false;
}

// "{" and the first non-blank character; true when the text is "{ }" (and
// then writes "{  }").
bool OpenEntry(std::istream& in, std::ostream& out, bool& empty) {
    char c;
    if (!proptext::OpenBraces(in, c)) return false;
    empty = c == '}';
    if (empty)
        Put(out, "{  }");
    else
        in.putback(c);
    return true;
}

bool Fail(std::istream& in) {
    in.setstate(std::ios::failbit);
    return false;
}

using EntryUpgrade = bool (*)(std::istream&, std::ostream&);

// type TAB name TAB properties TAB { 20 presets } and the rest as it stands.
bool UpgradeEntries(std::istream& in, std::ostream& out, EntryUpgrade upgrade) {
    std::string name;
    if (!std::getline(in, name, '\t')) return false;
    Put(out, name);
    Put(out, "\t");
    // The tab must follow the closing brace directly; a blank between them makes the line fail.
    if (!upgrade(in, out) || in.get() != '\t') return Fail(in);
    Put(out, "\t");
    char c;
    if (!proptext::OpenBraces(in, c)) return false;
    if (c == '}') {
        // An empty preset list is written with one space, unlike the two of an empty entry.
        Put(out, "{ }");
        return true;
    }
    in.putback(c);
    Put(out, "{ ");
    for (;;) {
        // Each preset must be followed by a comma or the closing brace. Their number is not
        // checked.
        if (!upgrade(in, out) || !proptext::GetNonBlank(in, c)) return Fail(in);
        if (c == '}') break;
        if (c != ',') return Fail(in);
        Put(out, ", ");
    }
    Put(out, " }");
    return true;
}

}  // namespace

bool UpgradeSDelayEntry(std::istream& in, std::ostream& out) {
    bool empty;
    if (!OpenEntry(in, out, empty)) return false;
    if (empty) return true;
    std::string v[5];
    char sep = 0;
    // Exactly five values pass: the first four must end at a comma and the fifth at the brace, so
    // a shorter or longer entry fails.
    for (int i = 0; i < 5; ++i)
        if (!ReadValue(in, v[i], sep) || sep != (i < 4 ? ',' : '}')) return Fail(in);
    Put(out, "{ ");
    Put(out, v[4]);
    for (int i = 0; i < 4; ++i) {
        Put(out, ", ");
        Put(out, v[i]);
    }
    Put(out, " }");
    return true;
}

bool UpgradeModulationEntry(std::istream& in, std::ostream& out) {
    bool empty;
    if (!OpenEntry(in, out, empty)) return false;
    if (empty) return true;
    std::string low, high;
    char sep1 = 0, sep2 = 0;
    // Both sweep values must end at a comma, so "{ 0.1, 0.9 }" with nothing after them is refused.
    if (!ReadValue(in, low, sep1) || sep1 != ',' || !ReadValue(in, high, sep2) || sep2 != ',') return Fail(in);
    Put(out, "{ ");
    Put(out, low);
    Put(out, " ");
    Put(out, high);
    Put(out, ", ");
    proptext::SkipBlanks(in);
    // The remaining values are copied through the first closing brace: "{ 0.1, 0.9, 0.5, 2 }"
    // becomes "{ 0.1 0.9, 0.5, 2 }".
    for (int ch; (ch = in.get()) != std::char_traits<char>::eof();) {
        out.put(static_cast<char>(ch));
        if (ch == '}') return true;
    }
    return Fail(in);
}

std::string UpgradeOldDocument(const std::vector<std::string>& lines, std::vector<std::size_t>& badLines) {
    std::ostringstream out;
    Put(out, ".swh 0.6\n");
    bool inContraptions = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        if (line.empty() || line[0] != '\t') {
            // Whatever follows "end" is dropped.
            if (line == "end") {
                Put(out, "end\n");
                break;
            }
            // Any other unindented line, even an empty one, closes the contraptions section.
            inContraptions = line == "contraptions:";
            Put(out, line);
            Put(out, "\n");
            continue;
        }
        if (!inContraptions) {
            Put(out, line);
            Put(out, "\n");
            continue;
        }
        std::istringstream in(line.substr(1));
        std::string type;
        std::getline(in, type, '\t');
        EntryUpgrade upgrade = nullptr;
        if (type == "SDelay")
            upgrade = UpgradeSDelayEntry;
        else if (type == "Phaser" || type == "Flanger")
            upgrade = UpgradeModulationEntry;
        // Reaching the end here means no tab followed the type, so there are no values to upgrade.
        // Such a line is copied and not reported as bad.
        if (!upgrade || in.eof()) {
            Put(out, line);
            Put(out, "\n");
            continue;
        }
        // Collected apart from out, so that a failure halfway leaves no partial line behind.
        std::ostringstream entry;
        Put(entry, "\t");
        Put(entry, type);
        Put(entry, "\t");
        if (!UpgradeEntries(in, entry, upgrade)) {
            // The index counts within lines, so the header is not included. The upgrade goes on
            // with the next line.
            badLines.push_back(i);
            Put(out, line);
            Put(out, "\n");
            continue;
        }
        // The rest of the line as it stands.
        Put(entry, std::string(std::istreambuf_iterator<char>(in), {}));
        Put(out, entry.str());
        Put(out, "\n");
    }
    return out.str();
}
