/*
 * Runs a grid of five columns and four rows as a menu with its own message loop. Execute shows the
 * window, captures mouse and keyboard and handles messages until something hides the grid, so Hide
 * is the way every handler ends the menu. Mouse moves keep hot_ up to date; a click or a popup
 * item acts on that slot and records chosen_ and command_. A dismissal leaves command_ at cmdNone,
 * which is how Execute tells it from a choice.
 */
#include "app/PresetMenuFrm.h"

#include <string>

#include "platform/forms/Menus.h"
#include "platform/forms/WindowHooks.h"

TPresetMenuForm* PresetMenuForm = nullptr;

TPresetMenuForm::TPresetMenuForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("PresetMenuForm");
    SetBorderStyle(bsNone);
    SetStayOnTop(true);
    SetNoActivate(true);
    OnDeactivate = [this](TObject*) { Hide(); };

    PresetPopupMenu = new TPopupMenu(this);
    PresetPopupMenu->SetName("PopupMenu");
    PresetPopupMenu->SetAutoPopup(false);
    auto item = [&](const char* name, const char* caption, TPresetCommand command) {
        auto* i = new TMenuItem(this);
        i->SetName(name);
        i->SetCaption(caption);
        // The separators pass cmdNone and so get no handler.
        if (command != cmdNone) i->OnClick = [this, command](TObject*) { Choose(command); };
        PresetPopupMenu->Items().Add(i);
        return i;
    };
    RecalItem = item("RecalItem", "Recall", cmdRecall);
    RecalItem->SetDefault(true);
    item("N1", "-", cmdNone);
    StoreItem = item("StoreItem", "Store", cmdStore);
    ClearItem = item("ClearItem", "Clear", cmdClear);
    item("N2", "-", cmdNone);
    CutItem = item("CutItem", "Cut", cmdCut);
    CopyItem = item("CopyItem", "Copy", cmdCopy);
    PasteItem = item("PasteItem", "Paste", cmdPaste);

    // The cells are sized from the form's font, with three pixels of border on each side of the
    // grid. If the text measures 20 x 13, a cell is 20 x 19 (19.5 cut off) and the window 106 x
    // 82.
    TCanvas& c = Canvas();
    c.Font().Assign(Font());
    TSize s = c.TextExtent("99  ");
    cellWidth_ = s.cx;
    cellHeight_ = static_cast<int>(s.cy * 1.5);
    SetBounds(0, 0, 5 * cellWidth_ + 6, 4 * cellHeight_ + 6);
    EndLoading();
    // The first form made becomes the shared one; Instance relies on this, since it drops the
    // pointer from new and reads the global.
    if (!PresetMenuForm) PresetMenuForm = this;
}

TPresetMenuForm::~TPresetMenuForm() {
    if (PresetMenuForm == this) PresetMenuForm = nullptr;
}

TPresetMenuForm& TPresetMenuForm::Instance() {
    if (!PresetMenuForm) new TPresetMenuForm(Application);
    return *PresetMenuForm;
}

// Slots count from 1, so element 0 of the array stays unused; numbers outside 1..20 are ignored
// here and read as empty by Stored.
void TPresetMenuForm::SetStored(int slot, bool stored) {
    if (slot >= 1 && slot <= kSlots) stored_[static_cast<std::size_t>(slot)] = stored;
}

bool TPresetMenuForm::Stored(int slot) const {
    return slot >= 1 && slot <= kSlots && stored_[static_cast<std::size_t>(slot)];
}

// Slots run row by row: 17 gives column 16 % 5 = 1 and row 16 / 5 = 3, the second cell of the last
// row.
TRect TPresetMenuForm::CellRect(int slot) const {
    int column = (slot - 1) % 5, row = (slot - 1) / 5;
    return Bounds(3 + column * cellWidth_, 3 + row * cellHeight_, cellWidth_, cellHeight_);
}

// The reverse of CellRect. With 20 x 19 cells, the point (30, 65) gives row 62 / 19 = 3 and column
// 27 / 20 = 1, so slot 17. The bounds test comes first because a point in the border could
// otherwise divide into a slot that does not exist.
int TPresetMenuForm::SlotAt(int x, int y) const {
    if (!(x > 3 && x < ClientWidth() - 3 && y > 3 && y < ClientHeight() - 3)) return -1;
    return (y - 3) / cellHeight_ * 5 + (x - 3) / cellWidth_ + 1;
}

bool TPresetMenuForm::Execute(int x, int y) {
    int left = x, top = y;
    const int sw = Screen().Width(), sh = Screen().Height();
    if (left < 0) left = 0;
    else if (sw < left + Width()) left = sw - Width();
    if (top < 0) top = 0;
    else if (sh < top + Height()) top = sh - Height();
    SetBounds(left, top, Width(), Height());
    // Cleared for each showing, or a dismissal would report the choice of the showing before.
    command_ = cmdNone;
    chosen_ = -1;
    plat::ControlRef<TPresetMenuForm> alive(this);
    Show();
    // The grid holds the mouse, so that a press outside it reaches it, and
    // the keys, for Escape.
    SetMouseCapture(true);
    SetKeyboardCapture(true);
    // The menu runs its own loop; the popup and the item handlers run inside.
    while (alive && Visible() && Application && !Application->Terminated()) Application->HandleMessage();
    // The form may be destroyed by a message handled in the loop; no member may be touched before
    // this test.
    if (!alive) return false;
    SetKeyboardCapture(false);
    SetMouseCapture(false);
    Hide();
    return command_ != cmdNone;
}

// The slot is already in chosen_, set by MouseDown before the popup opened. Hiding the grid lets
// the loop in Execute end.
void TPresetMenuForm::Choose(TPresetCommand c) {
    command_ = c;
    Hide();
}

void TPresetMenuForm::MouseMove(TShiftState shift, int x, int y) {
    int slot = SlotAt(x, y);
    if (slot != hot_) {
        int old = hot_;
        hot_ = slot;
        // Only the cell left and the cell entered are repainted; DrawCell skips the -1 that stands
        // for no slot.
        DrawCell(old);
        DrawCell(slot);
    }
    TForm::MouseMove(shift, x, y);
}

void TPresetMenuForm::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    TForm::MouseDown(button, shift, x, y);
    if (x <= 0 || x >= ClientWidth() || y <= 0 || y >= ClientHeight()) {
        // Outside the grid (the capture sends such presses here).
        Hide();
        return;
    }
    // From here on only a right press on a slot counts; a left one is answered in Click.
    if (button != mbRight || hot_ < 1) return;
    chosen_ = hot_;
    const bool stored = Stored(hot_);
    RecalItem->SetEnabled(stored);
    ClearItem->SetEnabled(stored);
    CutItem->SetEnabled(stored);
    CopyItem->SetEnabled(stored);
    StoreItem->SetEnabled(true);
    // Paste depends on the clipboard alone and Store is always offered, so both work on an empty
    // slot too.
    PasteItem->SetEnabled(clipboard_);
    TPoint at = plat::CursorPos();
    PresetPopupMenu->Popup(at.x, at.y);
    // Escape in the slot's menu closes the grid with it.
    if (PresetPopupMenu->Escaped()) Hide();
    // The popup took the mouse for itself; the grid holds it again.
    if (Visible()) {
        SetMouseCapture(false);
        SetMouseCapture(true);
    }
}

void TPresetMenuForm::Click() {
    if (hot_ >= 1 && Stored(hot_)) {
        chosen_ = hot_;
        command_ = cmdRecall;
    }
    // The grid closes on an empty slot as well, but then command_ is still cmdNone and Execute
    // returns false.
    Hide();
    TForm::Click();
}

void TPresetMenuForm::KeyDown(std::uint16_t& key, TShiftState shift) {
    TForm::KeyDown(key, shift);
    if (key == VK_ESCAPE) Hide();
}

void TPresetMenuForm::DrawCell(int slot) {
    if (slot >= 1) InvalidateRect(CellRect(slot));
}

void TPresetMenuForm::Paint() {
    TCanvas& c = Canvas();
    const int w = ClientWidth(), h = ClientHeight();
    c.Brush().SetColor(clBtnFace);
    c.FillRect({0, 0, w, h});
    auto polyline = [&](TColor color, TPoint a, TPoint b, TPoint d) {
        c.Pen().SetColor(color);
        c.MoveTo(a.x, a.y);
        c.LineTo(b.x, b.y);
        c.LineTo(d.x, d.y);
    };
    polyline(clBtnHighlight, {1, h}, {1, 1}, {w, 1});
    polyline(clBtnShadow, {w - 2, 1}, {w - 2, h - 2}, {0, h - 2});
    polyline(cl3DDkShadow, {w - 1, 0}, {w - 1, h - 1}, {-1, h - 1});
    c.Font().Assign(Font());
    for (int slot = 1; slot <= kSlots; ++slot) {
        TRect r = CellRect(slot);
        const bool hot = slot == hot_, stored = Stored(slot);
        c.Brush().SetStyle(bsSolid);
        c.Brush().SetColor(hot ? clHighlight : clBtnFace);
        c.FillRect(r);
        const std::string text = std::to_string(slot);
        const int x = r.Left + (r.Width() - c.TextWidth(text)) / 2;
        c.Brush().SetStyle(bsClear);
        if (hot || stored) {
            // A hot empty slot is written in the shadow colour, so that it still looks empty on
            // the highlighted ground.
            c.Font().SetColor(hot ? (stored ? clHighlightText : clBtnShadow) : clBtnText);
            c.TextOut(x, r.Top, text);
        } else {
            // Engraved: a highlight under a shadow.
            c.Font().SetColor(clBtnHighlight);
            c.TextOut(x + 1, r.Top + 1, text);
            c.Font().SetColor(clBtnShadow);
            c.TextOut(x, r.Top, text);
        }
    }
}
