#pragma once
// A piano keyboard over a range of MIDI keys, on which the user selects keys
// held while pressed (momentary), one at a time (single) or several toggled
// on and off (multiple).
#include <array>
#include <vector>

#include "controls/PianoGeometry.h"
#include "platform/forms/Controls.h"

enum KWDWKeyboardMode { kbMomentary, kbSingle, kbMultiple };

class KWPianoKeyboard : public TCustomControl {
public:
    explicit KWPianoKeyboard(TComponent* owner);

    int BottomKey() const { return bottomKey_; }
    void SetBottomKey(int key);  // ignored outside 1..127
    int KeyRange() const { return keyRange_; }
    void SetKeyRange(int n);
    bool AutoSize() const { return autoSize_; }
    void SetAutoSize(bool v);
    KWDWKeyboardMode InputMode() const { return inputMode_; }
    void SetInputMode(KWDWKeyboardMode m);

    int SelectedKeysCount() const { return static_cast<int>(selectedKeys_.size()); }
    // The i-th selected key in ascending order; 0 outside 0..count-1.
    int SelectedKeys(int i) const;
    // The key when exactly one is selected, else 0.
    int SelectedKey() const;
    // Does nothing while more than one key is selected.
    void SetSelectedKey(int key);
    bool IsSelected(int key) const;
    void SelectKey(int key);    // ignored outside 1..127 or when already selected
    void DeselectKey(int key);  // ignored outside 1..127 or when not selected
    void ClearSelection();

    const kw::PianoKeys& Keys() const { return keys_; }
    int ScrollX() const { return scrollX_; }
    // The key at a client point, or -1.
    int KeyAt(int x, int y) const;

    void SetBounds(int left, int top, int width, int height) override;

    TNotifyEvent OnChange;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void Paint() override;

private:
    int LowestShown() const { return kw::WhiteKeyAtOrBelow(bottomKey_); }
    int HighestShown() const { return std::min(bottomKey_ + keyRange_, 127); }
    void Changed();
    void RedrawKey(int key);

    int bottomKey_ = 1;
    int keyRange_ = 64;
    bool autoSize_ = false;
    int scrollX_ = 0;
    std::array<bool, 128> selected_{};
    std::vector<int> selectedKeys_;  // ascending
    KWDWKeyboardMode inputMode_ = kbSingle;
    kw::PianoKeys keys_;
};
