#include "controls/toolbars/DockArrange.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace dockkit {
namespace {
// Positions are summed in 64 bits and held within int, so that no stored or
// set position can overflow the packing.
int Clamp(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min() / 2,
                                                     std::numeric_limits<int>::max() / 2));
}
}  // namespace

void CompactRows(std::vector<int>& rows) {
    std::vector<int> used = rows;
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    for (int& r : rows) r = static_cast<int>(std::lower_bound(used.begin(), used.end(), r) - used.begin());
}

int LastUsedRow(const std::vector<int>& rows) {
    int last = -1;
    for (int r : rows) last = std::max(last, r);
    return last;
}

std::vector<int> BuildRowThicknesses(const std::vector<BarPlace>& bars) {
    int last = -1;
    for (const BarPlace& b : bars) last = std::max(last, b.row);
    std::vector<int> t(static_cast<std::size_t>(last + 1), kMinRowThickness);
    for (const BarPlace& b : bars)
        if (b.row >= 0) t[static_cast<std::size_t>(b.row)] = std::max(t[static_cast<std::size_t>(b.row)], b.thickness);
    return t;
}

Arrangement ArrangeBars(std::vector<BarPlace>& bars, bool vertical, int clientLength, bool limitToOneRow) {
    Arrangement out;
    if (bars.empty()) return out;
    // One row only: the bars line up in the order of their positions.
    if (limitToOneRow)
        for (BarPlace& b : bars) b.row = 0;
    std::stable_sort(bars.begin(), bars.end(), [](const BarPlace& a, const BarPlace& b) {
        return a.row != b.row ? a.row < b.row : a.pos < b.pos;
    });
    std::vector<int> rows;
    for (const BarPlace& b : bars) rows.push_back(b.row);
    CompactRows(rows);
    for (std::size_t i = 0; i < bars.size(); ++i) bars[i].row = rows[i];

    // Packing: a full-size bar sends every other bar of its row, and every
    // later row, one row down; no bar starts before the end of the one before.
    int highest = LastUsedRow(rows);
    for (int r = 0; r <= highest; ++r) {
        std::int64_t p = 0;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            BarPlace& b = bars[i];
            if (b.row != r) continue;
            if (b.fullSize) {
                bool others = false;
                for (std::size_t j = 0; j < bars.size(); ++j)
                    if (j != i && bars[j].row == r) others = true;
                if (others) {
                    for (std::size_t j = 0; j < bars.size(); ++j)
                        if (j != i && bars[j].row >= r) ++bars[j].row;
                    ++highest;
                }
            }
            if (b.pos <= p) b.pos = Clamp(p);
            p = std::int64_t(b.pos) + b.length;
        }
    }
    out.rowThicknesses = BuildRowThicknesses(bars);

    // A row that runs past the far end moves back as a whole.
    for (int r = 0; r <= highest; ++r) {
        const BarPlace* last = nullptr;
        for (const BarPlace& b : bars)
            if (b.row == r) last = &b;
        if (!last) continue;
        std::int64_t over = std::int64_t(last->pos) + last->length - clientLength;
        for (BarPlace& b : bars) {
            if (b.row != r) continue;
            if (b.fullSize) b.pos = 0;
            else if (over > 0) b.pos = Clamp(std::int64_t(b.pos) - over);
        }
    }

    // Placement: rows stack across, bars keep clear of their predecessors.
    int across = 0;
    for (int r = 0; r <= highest; ++r) {
        int t = out.rowThicknesses[static_cast<std::size_t>(r)] + kRowBorders;
        std::int64_t p = 0;
        for (BarPlace& b : bars) {
            if (b.row != r) continue;
            if (b.pos <= p) b.pos = Clamp(p);
            int len = b.fullSize ? clientLength : b.length;
            b.bounds = vertical ? Bounds(across, b.pos, t, len) : Bounds(b.pos, across, len, t);
            p = std::int64_t(b.pos) + len;
        }
        across += t;
    }
    out.across = across;
    return out;
}

int RowAtPoint(int across, const std::vector<int>& rowThicknesses, int lastUsedRow, bool& insertBefore) {
    insertBefore = false;
    std::int64_t r = 0;
    for (int i = 0; i <= lastUsedRow + 1; ++i) {
        std::int64_t next;
        if (i <= lastUsedRow) {
            int t = i < static_cast<int>(rowThicknesses.size()) ? rowThicknesses[static_cast<std::size_t>(i)] : 0;
            next = r + t + kRowBorders;
        } else {
            next = std::numeric_limits<int>::max();
        }
        if (across <= r + 5) {
            insertBefore = true;
            return i;
        }
        if (across <= next - 5) return i;
        r = next;
    }
    return 0;
}

}  // namespace dockkit
