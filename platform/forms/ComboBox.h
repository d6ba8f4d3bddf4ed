#pragma once
// A drop-down list to pick one of its items (a Qt combo box filling the
// client area).
//
// What raises events: the user picking an item (with the mouse or the keys)
// raises OnChange; setting ItemIndex or the items from code raises nothing.
#include <string>
#include <vector>

#include "platform/forms/Controls.h"

class QComboBox;

class TComboBox : public TWinControl {
public:
    explicit TComboBox(TComponent* owner);
    ~TComboBox() override;

    int ItemCount() const;
    std::string Item(int i) const;  // empty outside 0..count-1
    void AddItem(const std::string& s);
    void SetItems(const std::vector<std::string>& items);  // the index becomes -1
    void ClearItems();

    // -1 for none; a value outside the items selects none.
    int ItemIndex() const;
    void SetItemIndex(int i);
    // The selected item's text, or empty.
    std::string Text() const;

    bool Focused() const override;
    void SetFocus() override;
    QComboBox* Combo() const { return combo_; }

    TNotifyEvent OnChange;

protected:
    virtual void Change();  // fires OnChange
    void Resize() override;
    void FontChanged() override;

private:
    QComboBox* combo_;
};
