/*
 * Keeps the rows in rows_ and treats the Qt tree as a picture of them. Each change edits rows_ and
 * calls Refill, which builds the tree's items anew unless an update is open. Readers of rows use
 * rows_, so they are right even while the tree lags behind. The columns, by contrast, are held by
 * the tree itself.
 */
#include "platform/forms/ListView.h"

#include <QHeaderView>
#include <QTreeWidget>

#include <algorithm>

#include <cctype>

namespace {
std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char can hold for bytes above 127,
    // hence the cast. Lowering goes byte by byte.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

TListView::TListView(TComponent* owner) : TWidgetHost(owner, bsSingle), tree_(new QTreeWidget(this)) {
    Host(tree_);
    tree_->setFrameShape(QFrame::NoFrame);
    tree_->setRootIsDecorated(false);
    tree_->setItemsExpandable(false);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // A new QTreeWidget starts with one column; without this the first AddColumn would make column
    // 1 and leave column 0 untitled.
    tree_->setColumnCount(0);
    tree_->header()->setStretchLastSection(false);
    SetTabStop(true);
    SetBounds(0, 0, 250, 150);
}

TListView::~TListView() { MarkDestroying(); }

void TListView::AddColumn(const std::string& caption, int width) {
    const int n = tree_->columnCount();
    tree_->setColumnCount(n + 1);
    QTreeWidgetItem* header = tree_->headerItem();
    header->setText(n, QString::fromStdString(caption));
    tree_->setColumnWidth(n, width);
}

int TListView::ColumnCount() const { return tree_->columnCount(); }

std::string TListView::ColumnCaption(int i) const {
    return i >= 0 && i < tree_->columnCount() ? tree_->headerItem()->text(i).toStdString() : std::string();
}

int TListView::ColumnWidth(int i) const { return i >= 0 && i < tree_->columnCount() ? tree_->columnWidth(i) : 0; }

void TListView::BeginUpdate() { ++updating_; }

void TListView::EndUpdate() {
    // Calls nest: after two BeginUpdate calls the first EndUpdate goes from 2 to 1 and the second,
    // reaching 0, refills. An EndUpdate too many does nothing.
    if (updating_ > 0 && --updating_ == 0) Refill();
}

int TListView::AddItem(const std::string& caption) {
    rows_.push_back(Row{caption, {}});
    // Outside an update each added row rebuilds the whole tree, so adding many is better done
    // between BeginUpdate and EndUpdate.
    Refill();
    return ItemCount() - 1;
}

void TListView::ClearItems() {
    rows_.clear();
    Refill();
}

std::string TListView::Caption(int row) const {
    return row >= 0 && row < ItemCount() ? rows_[static_cast<std::size_t>(row)].caption : std::string();
}

std::string TListView::SubItem(int row, int k) const {
    if (row < 0 || row >= ItemCount() || k < 0) return {};
    const auto& subs = rows_[static_cast<std::size_t>(row)].subItems;
    return static_cast<std::size_t>(k) < subs.size() ? subs[static_cast<std::size_t>(k)] : std::string();
}

void TListView::SetSubItem(int row, int k, const std::string& text) {
    if (row < 0 || row >= ItemCount() || k < 0) return;
    auto& subs = rows_[static_cast<std::size_t>(row)].subItems;
    // Gaps are filled with empty texts: setting k = 2 on a row without any makes three, the first
    // two empty.
    if (subs.size() <= static_cast<std::size_t>(k)) subs.resize(static_cast<std::size_t>(k) + 1);
    subs[static_cast<std::size_t>(k)] = text;
    Refill();
}

int TListView::FindCaption(const std::string& caption) const {
    for (int i = 0; i < ItemCount(); ++i)
        if (rows_[static_cast<std::size_t>(i)].caption == caption) return i;
    return -1;
}

void TListView::AlphaSort() {
    std::stable_sort(rows_.begin(), rows_.end(), [](const Row& a, const Row& b) {
        const std::string la = Lower(a.caption), lb = Lower(b.caption);
        // "Apple" and "apple" are equal once lowered, so the second comparison decides and puts
        // the capital first. Rows with identical captions keep their order.
        return la != lb ? la < lb : a.caption < b.caption;
    });
    Refill();
}

void TListView::Refill() {
    if (updating_ > 0) return;
    // Deletes the tree's items, so no item pointer taken from Tree() survives a refill, nor does
    // the selection.
    tree_->clear();
    for (const Row& r : rows_) {
        // Passing the tree as parent appends the item and gives the tree its ownership.
        auto* item = new QTreeWidgetItem(tree_);
        item->setText(0, QString::fromStdString(r.caption));
        for (std::size_t k = 0; k < r.subItems.size(); ++k)
            item->setText(static_cast<int>(k) + 1, QString::fromStdString(r.subItems[k]));
    }
}
