/*
 * Wraps a Qt combo box that fills the control and passes on only the user's picks. Changes from
 * code run with the combo's signals blocked, while a pick arrives by activated and ends in Change,
 * which calls OnChange if it is set.
 */
#include "platform/forms/ComboBox.h"

#include <QComboBox>

TComboBox::TComboBox(TComponent* owner) : TWinControl(owner), combo_(new QComboBox(this)) {
    combo_->setEditable(false);
    // activated comes from the user alone; currentIndexChanged would also
    // come from code.
    QObject::connect(combo_, &QComboBox::activated, [this](int) { plat::Guard([&] { Change(); }); });
    // The list takes the focus for the control, so that one Tab reaches it.
    setFocusProxy(combo_);
    SetTabStop(true);
    SetBounds(0, 0, 145, 21);
    combo_->setGeometry(0, 0, 145, 21);
}

TComboBox::~TComboBox() = default;

int TComboBox::ItemCount() const { return combo_->count(); }

std::string TComboBox::Item(int i) const {
    return i >= 0 && i < combo_->count() ? combo_->itemText(i).toStdString() : std::string();
}

void TComboBox::AddItem(const std::string& s) {
    // Qt selects the first item added to an empty list by itself. Saving and restoring the index
    // keeps -1 at -1, and the blocker keeps listeners on the combo from hearing of it.
    QSignalBlocker quiet(combo_);
    int keep = combo_->currentIndex();
    combo_->addItem(QString::fromStdString(s));
    combo_->setCurrentIndex(keep);
}

void TComboBox::SetItems(const std::vector<std::string>& items) {
    QSignalBlocker quiet(combo_);
    combo_->clear();
    for (const auto& s : items) combo_->addItem(QString::fromStdString(s));
    // Undoes the selection Qt made while the list was filled.
    combo_->setCurrentIndex(-1);
}

void TComboBox::ClearItems() {
    QSignalBlocker quiet(combo_);
    combo_->clear();
}

int TComboBox::ItemIndex() const { return combo_->currentIndex(); }

void TComboBox::SetItemIndex(int i) {
    QSignalBlocker quiet(combo_);
    // Out-of-range values become -1: with 3 items, 3 selects none.
    combo_->setCurrentIndex(i >= 0 && i < combo_->count() ? i : -1);
}

// With nothing selected the index is -1, for which Item returns an empty string.
std::string TComboBox::Text() const { return Item(ItemIndex()); }

bool TComboBox::Focused() const { return combo_->hasFocus(); }
void TComboBox::SetFocus() { combo_->setFocus(Qt::OtherFocusReason); }

void TComboBox::Change() {
    if (OnChange) OnChange(this);
}

void TComboBox::Resize() {
    combo_->setGeometry(0, 0, Width(), Height());
    TWinControl::Resize();
}

void TComboBox::FontChanged() {
    combo_->setFont(Font().ToQFont());
    TWinControl::FontChanged();
}
