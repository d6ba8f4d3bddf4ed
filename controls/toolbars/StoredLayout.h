#pragma once
// The stored place of one tool window: a section named after the window, with
// the values "Rev", "Visible", "DockedTo", "DockRow", "DockPos", "FloatLeft"
// and "FloatTop" (a toolbar adds "FloatRightX"). What is read is checked
// here: a value that is missing, not an integer, or out of range is taken as
// not stored. Plain logic over reading and writing procedures, no windows.
#include <functional>
#include <string>

namespace dockkit {

// The procedures the store is read and written through (the section is the
// tool window's Name).
using ReadIntegerProc = std::function<int(const std::string& section, const std::string& ident, int def)>;
using ReadStringProc =
    std::function<std::string(const std::string& section, const std::string& ident, const std::string& def)>;
using WriteIntegerProc = std::function<void(const std::string& section, const std::string& ident, int value)>;
using WriteStringProc =
    std::function<void(const std::string& section, const std::string& ident, const std::string& value)>;

struct LayoutReader {
    ReadIntegerProc ReadInteger;
    ReadStringProc ReadString;
};
struct LayoutWriter {
    WriteIntegerProc WriteInteger;
    WriteStringProc WriteString;
};

// The revision of the stored format; a section of any other is not restored.
constexpr int kLayoutRev = 2;
// "DockedTo" of a floating window.
inline const char* const kFloatingDock = "+";
// Stored coordinates beyond this (either way) are not taken.
constexpr int kMaxStoredCoordinate = 32767;

// The place as stored.
struct StoredPlace {
    bool visible = true;
    std::string dockedTo;  // a dock's Name, kFloatingDock, or empty
    int row = 0;
    int pos = 0;
    int floatLeft = 0;
    int floatTop = 0;
};

void WritePlace(const LayoutWriter& w, const std::string& section, const StoredPlace& place);

// Reads "Rev", "Visible" and "DockedTo" over place (which holds the window's
// present visibility). False when the section is not to be restored at all
// ("Rev" is not kLayoutRev).
bool ReadPlaceHead(const LayoutReader& r, const std::string& section, StoredPlace& place);
// Reads "DockRow", "DockPos", "FloatLeft" and "FloatTop" over place (which
// holds the present values; a floating window's floating place defaults to 0).
void ReadPlacePosition(const LayoutReader& r, const std::string& section, StoredPlace& place, bool floating);

// An integer read with a default, taken only within [low, high].
int ReadChecked(const LayoutReader& r, const std::string& section, const std::string& ident, int def, int low,
                int high);

}  // namespace dockkit
