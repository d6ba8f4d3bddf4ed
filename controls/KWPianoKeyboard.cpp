/*
 * Keeps a selection of piano keys for drawing and mouse input. The selection is held twice, as a
 * flag per key for lookup and as an ascending list for order and count, and SelectKey, DeselectKey
 * and ClearSelection change both together. Layout runs from SetBounds, which derives key sizes
 * from the height, to SetBottomKey, which derives the scroll offset from those sizes; painting and
 * hit testing read both. OnChange fires from the mouse handlers, not from the setters.
 */
#include "controls/KWPianoKeyboard.h"

#include <algorithm>

KWPianoKeyboard::KWPianoKeyboard(TComponent* owner) : TCustomControl(owner) {
    SetControlStyle(ControlStyle() | csCaptureMouse);
    SelectKey(1);
    SetBounds(0, 0, 400, 65);
}

void KWPianoKeyboard::SetBounds(int left, int top, int width, int height) {
    // Key sizes must come first: the automatic width and the scroll offset are both computed from
    // whiteWidth.
    keys_ = kw::PianoKeysForHeight(height);
    if (autoSize_) {
        kw::PianoAutoSize a = kw::PianoAutoWidth(bottomKey_, keyRange_, keys_.whiteWidth);
        keyRange_ = a.keyRange;
        width = a.width;
    }
    TCustomControl::SetBounds(left, top, width, height);
    // Called with the unchanged key to recompute scrollX_ for the new key width. In single mode
    // this also selects the bottom key if the selection was empty.
    SetBottomKey(bottomKey_);
    Invalidate();
}

void KWPianoKeyboard::SetBottomKey(int key) {
    if (key < 1 || key > 127) return;
    bottomKey_ = key;
    scrollX_ = kw::PianoScrollX(key, keys_.whiteWidth);
    while (!selectedKeys_.empty()) {
        // With 40, 45 and 60 selected and a new bottom of 50, lower_bound stops at 60, so 45 goes,
        // then 40, and 60 stays.
        auto below = std::lower_bound(selectedKeys_.begin(), selectedKeys_.end(), key);
        if (below == selectedKeys_.begin()) break;
        DeselectKey(*(below - 1));  // the highest below the new bottom first
    }
    if (inputMode_ == kbSingle && selectedKeys_.empty()) SelectKey(key);
    Invalidate();
}

void KWPianoKeyboard::SetKeyRange(int n) {
    // A negative range counts as 0, which still leaves the bottom key shown, since HighestShown
    // adds the range to it.
    n = std::max(0, n);
    if (n == keyRange_) return;
    keyRange_ = n;
    if (autoSize_) SetBounds(Left(), Top(), Width(), Height());
    Invalidate();
}

void KWPianoKeyboard::SetAutoSize(bool v) {
    if (v == autoSize_) return;
    autoSize_ = v;
    if (autoSize_) SetBounds(Left(), Top(), Width(), Height());
}

void KWPianoKeyboard::SetInputMode(KWDWKeyboardMode m) {
    if (m == inputMode_) return;
    inputMode_ = m;
    if (m == kbMomentary) {
        ClearSelection();
    } else if (m == kbSingle) {
        // Going to single keeps the lowest selected key, so 40 and 45 become 40. It is copied
        // before the list is cleared. Going to multiple keeps the selection as it is.
        int keep = selectedKeys_.empty() ? bottomKey_ : selectedKeys_.front();
        ClearSelection();
        SelectKey(keep);
    }
    Invalidate();
}

int KWPianoKeyboard::SelectedKeys(int i) const {
    if (i < 0 || i >= SelectedKeysCount()) return 0;
    return selectedKeys_[static_cast<std::size_t>(i)];
}

// 0 can stand for "none or several" because SelectKey refuses key 0.
int KWPianoKeyboard::SelectedKey() const { return selectedKeys_.size() == 1 ? selectedKeys_.front() : 0; }

bool KWPianoKeyboard::IsSelected(int key) const {
    return key >= 0 && key < 128 && selected_[static_cast<std::size_t>(key)];
}

void KWPianoKeyboard::SetSelectedKey(int key) {
    if (key < 1 || key > 127 || selectedKeys_.size() > 1) return;
    if (!selectedKeys_.empty()) DeselectKey(selectedKeys_.front());
    SelectKey(key);
}

void KWPianoKeyboard::SelectKey(int key) {
    if (key < 1 || key > 127 || selected_[static_cast<std::size_t>(key)]) return;
    selected_[static_cast<std::size_t>(key)] = true;
    // Inserting at upper_bound keeps the list ascending, which SetBottomKey's binary search
    // depends on.
    selectedKeys_.insert(std::upper_bound(selectedKeys_.begin(), selectedKeys_.end(), key), key);
    RedrawKey(key);
}

// The key is passed by value, so callers may hand in an element of selectedKeys_ although the
// erase shifts or removes it.
void KWPianoKeyboard::DeselectKey(int key) {
    if (key < 1 || key > 127 || !selected_[static_cast<std::size_t>(key)]) return;
    selected_[static_cast<std::size_t>(key)] = false;
    selectedKeys_.erase(std::find(selectedKeys_.begin(), selectedKeys_.end(), key));
    RedrawKey(key);
}

void KWPianoKeyboard::ClearSelection() {
    selected_.fill(false);
    selectedKeys_.clear();
    Invalidate();
}

// One key's rectangle and, for a white key, the black keys drawn over it.
void KWPianoKeyboard::RedrawKey(int key) {
    int x = kw::IsWhiteKey(key) ? kw::WhiteKeyLeft(key, scrollX_, keys_.whiteWidth)
                                : kw::BlackKeyLeft(key, scrollX_, keys_);
    int w = kw::IsWhiteKey(key) ? keys_.whiteWidth + 1 : keys_.blackWidth;
    // Only asks for a repaint of the key's full-height column; Paint does the drawing later, so a
    // select and a deselect can share one pass.
    update(x, 0, w + 1, Height());
}

int KWPianoKeyboard::KeyAt(int x, int y) const {
    return kw::PianoKeyAt(x, y, Width(), scrollX_, keys_, LowestShown(), HighestShown());
}

void KWPianoKeyboard::Changed() {
    if (OnChange) OnChange(this);
}

void KWPianoKeyboard::MouseDown(TMouseButton button, TShiftState shift, int x, int y) {
    int k = KeyAt(x, y);
    if (k < 0) return;  // off the keys: nothing at all
    switch (inputMode_) {
        case kbMomentary: SelectKey(k); break;
        case kbSingle:
            // SelectedKey() is 0 when several keys were selected by code, so the loop then reduces
            // them to the pressed one. Pressing the key already selected still fires OnChange
            // below.
            if (SelectedKey() != k) {
                while (!selectedKeys_.empty()) DeselectKey(selectedKeys_.back());
                SelectKey(k);
            }
            break;
        case kbMultiple:
            if (IsSelected(k)) DeselectKey(k);
            else SelectKey(k);
            break;
    }
    Changed();
    TCustomControl::MouseDown(button, shift, x, y);
}

void KWPianoKeyboard::MouseMove(TShiftState shift, int x, int y) {
    int k = KeyAt(x, y);
    if (k < 0) return;
    // A held note follows the pointer.
    if (MouseCapture() && !IsSelected(k) && (inputMode_ == kbMomentary || inputMode_ == kbSingle)) {
        while (!selectedKeys_.empty()) DeselectKey(selectedKeys_.back());
        SelectKey(k);
        Changed();
    }
    TCustomControl::MouseMove(shift, x, y);
}

void KWPianoKeyboard::MouseUp(TMouseButton button, TShiftState shift, int x, int y) {
    if (inputMode_ == kbMomentary && !selectedKeys_.empty()) {
        // No hit test here: the note ends even when the button is released off the keys.
        DeselectKey(selectedKeys_.front());
        Changed();
    }
    TCustomControl::MouseUp(button, shift, x, y);
}

void KWPianoKeyboard::Paint() {
    TCanvas& c = Canvas();
    int cw = ClientWidth(), ch = ClientHeight();
    c.Pen().SetColor(clBlack);
    int highest = HighestShown();
    // White keys go first because the black ones overlap them. The loop starts at LowestShown, so
    // a black bottom key still has the white key beneath it drawn.
    for (int key = LowestShown(); key <= highest; ++key) {
        if (!kw::IsWhiteKey(key)) continue;
        int x = kw::WhiteKeyLeft(key, scrollX_, keys_.whiteWidth);
        if (x >= cw) break;
        c.Brush().SetColor(IsSelected(key) ? clHighlight : clWhite);
        // The extra pixel makes neighbouring white keys share one border line.
        c.Rectangle(x, 1, x + keys_.whiteWidth + 1, ch);
    }
    for (int key = bottomKey_; key <= highest; ++key) {
        if (kw::IsWhiteKey(key)) continue;
        int x = kw::BlackKeyLeft(key, scrollX_, keys_);
        if (x >= cw) break;
        c.Brush().SetColor(IsSelected(key) ? clHighlight : clBlack);
        c.Rectangle(x, 1, x + keys_.blackWidth, 1 + keys_.blackHeight);
    }
    TRect frame = ClientRect();
    plat::Frame3D(c, frame, clBtnShadow, clBtnHighlight, 1);
    c.Brush().SetColor(clBtnFace);
    c.FillRect({cw - 2, 1, cw - 1, ch - 1});
    c.FillRect({1, ch - 2, cw - 1, ch - 1});
}
