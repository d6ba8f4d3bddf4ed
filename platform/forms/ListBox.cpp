/*
 * Wraps a Qt list widget behind plain strings and row numbers. The items and the selection live in
 * that widget alone, so each reader asks it directly, and the methods that change them block its
 * signals while they work.
 */
#include "platform/forms/ListBox.h"

#include <QListWidget>

TListBox::TListBox(TComponent* owner) : TWidgetHost(owner, bsSingle), list_(new QListWidget(this)) {
    Host(list_);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TListBox::~TListBox() { MarkDestroying(); }

int TListBox::ItemCount() const { return list_->count(); }

std::string TListBox::Item(int i) const {
    return i >= 0 && i < list_->count() ? list_->item(i)->text().toStdString() : std::string();
}

std::vector<std::string> TListBox::Items() const {
    std::vector<std::string> out;
    for (int i = 0; i < list_->count(); ++i) out.push_back(Item(i));
    return out;
}

void TListBox::SetItems(const std::vector<std::string>& items) {
    // Lasts to the end of the function, so it covers clearing, filling and resetting the current
    // row together.
    QSignalBlocker quiet(list_);
    list_->clear();
    for (const auto& s : items) list_->addItem(QString::fromStdString(s));
    list_->setCurrentRow(-1);
}

void TListBox::AddItem(const std::string& s) {
    QSignalBlocker quiet(list_);
    list_->addItem(QString::fromStdString(s));
}

void TListBox::DeleteItem(int i) {
    if (i < 0 || i >= list_->count()) return;
    QSignalBlocker quiet(list_);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete list_->takeItem(i);
}

int TListBox::ItemIndex() const {
    const int row = list_->currentRow();
    // Qt keeps the current row apart from the selection; a row that is current but not selected
    // counts as none.
    return row >= 0 && list_->currentItem() && list_->currentItem()->isSelected() ? row : -1;
}

void TListBox::SetItemIndex(int i) {
    QSignalBlocker quiet(list_);
    if (i >= 0 && i < list_->count()) {
        list_->setCurrentRow(i);
    } else {
        list_->setCurrentRow(-1);
        list_->clearSelection();
    }
}
