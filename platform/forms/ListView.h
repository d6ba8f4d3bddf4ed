#pragma once
// A list view in report style: rows of a caption and further texts under
// column headers (a Qt tree widget without branches, filling the client
// area). Read-only; the rows change only from code.
#include <string>
#include <vector>

#include "platform/forms/WidgetHost.h"

class QTreeWidget;

class TListView : public TWidgetHost {
public:
    explicit TListView(TComponent* owner);
    ~TListView() override;

    void AddColumn(const std::string& caption, int width);
    int ColumnCount() const;
    std::string ColumnCaption(int i) const;
    int ColumnWidth(int i) const;

    // While updates are suspended the rows change without being shown.
    void BeginUpdate();
    void EndUpdate();

    int ItemCount() const { return static_cast<int>(rows_.size()); }
    // Appends a row; returns its index.
    int AddItem(const std::string& caption);
    void ClearItems();
    // "" outside the rows.
    std::string Caption(int row) const;
    // The texts after the caption (column 1 on); "" when unset.
    std::string SubItem(int row, int k) const;
    void SetSubItem(int row, int k, const std::string& text);
    // The first row whose caption is exactly `caption`, or -1.
    int FindCaption(const std::string& caption) const;
    // Rows by caption, as a text sort compares them: without regard to case,
    // then with it, so that the order is always the same.
    void AlphaSort();

    QTreeWidget* Tree() const { return tree_; }

private:
    struct Row {
        std::string caption;
        std::vector<std::string> subItems;
    };
    void Refill();

    QTreeWidget* tree_;
    std::vector<Row> rows_;
    int updating_ = 0;
};
