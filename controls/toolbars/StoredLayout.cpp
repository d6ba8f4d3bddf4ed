/*
 * Moves a StoredPlace to and from a named section through the caller's procedures, holding no
 * storage of its own. Reading takes two steps: ReadPlaceHead refuses a section of another
 * revision, then ReadPlacePosition passes every integer through ReadChecked. The place passed in
 * supplies most of the defaults, so it must hold the present values before reading starts.
 */
#include "controls/toolbars/StoredLayout.h"

#include <limits>

namespace dockkit {

void WritePlace(const LayoutWriter& w, const std::string& section, const StoredPlace& p) {
    w.WriteInteger(section, "Rev", kLayoutRev);
    w.WriteInteger(section, "Visible", p.visible ? 1 : 0);
    w.WriteString(section, "DockedTo", p.dockedTo);
    w.WriteInteger(section, "DockRow", p.row);
    w.WriteInteger(section, "DockPos", p.pos);
    w.WriteInteger(section, "FloatLeft", p.floatLeft);
    w.WriteInteger(section, "FloatTop", p.floatTop);
}

int ReadChecked(const LayoutReader& r, const std::string& section, const std::string& ident, int def, int low,
                int high) {
    int v = r.ReadInteger(section, ident, def);
    // Both bounds are inclusive. A value outside them gives way to def, not to the nearest bound:
    // a stored DockPos of 40000 over a present 10 gives 10.
    return v < low || v > high ? def : v;
}

bool ReadPlaceHead(const LayoutReader& r, const std::string& section, StoredPlace& p) {
    // The 0 makes a section without a revision fail here, before p is touched.
    if (r.ReadInteger(section, "Rev", 0) != kLayoutRev) return false;
    p.visible = r.ReadInteger(section, "Visible", p.visible ? 1 : 0) != 0;
    p.dockedTo = r.ReadString(section, "DockedTo", "");
    return true;
}

void ReadPlacePosition(const LayoutReader& r, const std::string& section, StoredPlace& p, bool floating) {
    // A negative row would sit before every real one; a position far beyond
    // any screen would overflow the sums of the arrangement.
    p.row = ReadChecked(r, section, "DockRow", p.row, 0, std::numeric_limits<int>::max() / 2);
    p.pos = ReadChecked(r, section, "DockPos", p.pos, -kMaxStoredCoordinate, kMaxStoredCoordinate);
    p.floatLeft = ReadChecked(r, section, "FloatLeft", floating ? 0 : p.floatLeft, -kMaxStoredCoordinate,
                              kMaxStoredCoordinate);
    p.floatTop = ReadChecked(r, section, "FloatTop", floating ? 0 : p.floatTop, -kMaxStoredCoordinate,
                             kMaxStoredCoordinate);
}
}  // namespace dockkit
