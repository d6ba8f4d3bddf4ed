#pragma once
// A list of text lines to pick one from (a Qt list widget filling the client
// area). Setting the items or the selection from code raises nothing.
#include <string>
#include <vector>

#include "platform/forms/WidgetHost.h"

class QListWidget;

class TListBox : public TWidgetHost {
public:
    explicit TListBox(TComponent* owner);
    ~TListBox() override;

    int ItemCount() const;
    std::string Item(int i) const;  // "" outside the items
    std::vector<std::string> Items() const;
    void SetItems(const std::vector<std::string>& items);  // nothing selected
    void AddItem(const std::string& s);
    void DeleteItem(int i);  // nothing outside the items
    // -1 for none.
    int ItemIndex() const;
    void SetItemIndex(int i);

    QListWidget* List() const { return list_; }

private:
    QListWidget* list_;
};
