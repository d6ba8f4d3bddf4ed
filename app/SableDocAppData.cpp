/*
 * Saves the layout of the main window's panes into a document and restores it on load.
 * WriteSections emits two sections of tab-indented lines, and ReadSection takes a header that was
 * already read and consumes the values after it in the same order. Widths pass through the
 * splitter's limits, and visibility goes through the menu commands.
 */
#include "app/SableDocAppData.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "app/MainFrm.h"
#include "core/signal/PropertyText.h"

namespace {

// Dropping the rest of the line leaves the stream at the next line's value; a failed read skips
// nothing.
bool ReadLineValue(std::istream& is, std::int32_t& value) {
    if (!proptext::ReadInt(is, value)) return false;
    is.ignore(std::numeric_limits<std::streamsize>::max(), '\n');
    return true;
}

}  // namespace

void SableDocAppData::SetPatcherWidth(std::int64_t width) {
    // A width the splitter could not give (a narrower window, a damaged
    // document) is brought within its limits; a maximum of 0 sets none.
    const std::int64_t lo = form_.WinSplit1->MinTargetSize();
    const std::int64_t hi = form_.WinSplit1->MaxTargetSize();
    if (hi > 0) width = std::min(width, hi);
    // The minimum comes last, so it wins if the limits conflict: 50 with limits 80 and 60 ends at
    // 80.
    width = std::max(width, lo);
    form_.Panel2->SetWidth(static_cast<int>(std::min<std::int64_t>(width, std::numeric_limits<int>::max())));
}

void SableDocAppData::SetPane(bool patcher, bool visible) {
    // The command turns the check mark over and shows or hides the pane to match.
    TMenuItem* item = patcher ? form_.PatcherPaneItem : form_.PropertiesPaneItem;
    item->SetChecked(!visible);
    if (patcher) form_.PatcherPaneItemClick(item);
    else form_.PropertiesPaneItemClick(item);
}

// True means the header was recognised, even when its values cannot be read.
bool SableDocAppData::ReadSection(const std::string& header, std::istream& is) {
    std::int32_t width = 0;
    if (header == "splitter:") {
        if (ReadLineValue(is, width)) SetPatcherWidth(width);
        return true;
    }
    if (header != "visual1:") return false;
    std::int32_t patcher = 0, properties = 0;
    if (!ReadLineValue(is, width) || !ReadLineValue(is, patcher)) return true;
    SetPane(true, patcher != 0);
    if (!ReadLineValue(is, properties)) return true;
    SetPane(false, properties != 0);
    // A section cut short before this point does not set the width.
    SetPatcherWidth(width);
    return true;
}

void SableDocAppData::WriteSections(std::ostream& os) {
    const std::string width = proptext::FormatInt(form_.Panel2->Width());
    proptext::Put(os, "splitter:\n\t" + width + "\n");
    proptext::Put(os, "visual1:\n\t" + width + "\n");
    proptext::Put(os, std::string("\t") + (form_.Panel2->Visible() ? "1" : "0") + "\n");
    proptext::Put(os, std::string("\t") + (form_.ScrollBox->Visible() ? "1" : "0") + "\n");
}
