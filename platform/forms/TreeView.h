#pragma once
// A tree of nodes, each with a text, a value its owner keeps there and two
// pictures from an image list: one while the node is selected, one otherwise.
// Labels are not edited in place.
//
// What raises events: the user moving the selection (mouse or keys) first
// asks OnChanging, which may refuse the move (the selection then stays where
// it was), and then raises OnChange. Selecting, adding or clearing nodes from
// code raises nothing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/forms/Controls.h"

class QTreeWidget;
class QTreeWidgetItem;
class TCustomImageList;
class TTreeView;

class TTreeNode {
public:
    TTreeNode(const TTreeNode&) = delete;
    TTreeNode& operator=(const TTreeNode&) = delete;
    ~TTreeNode();

    const std::string& Text() const { return text_; }
    void SetText(const std::string& text);
    std::intptr_t Data() const { return data_; }
    void SetData(std::intptr_t data) { data_ = data; }
    // Indices into the tree's image list, -1 for no picture.
    int ImageIndex() const { return imageIndex_; }
    void SetImageIndex(int index);
    int SelectedIndex() const { return selectedIndex_; }
    void SetSelectedIndex(int index);

    TTreeNode* Parent() const { return parent_; }
    int Count() const { return static_cast<int>(children_.size()); }
    TTreeNode* Item(int i) const;
    int Level() const { return parent_ ? parent_->Level() + 1 : 0; }
    bool Expanded() const;
    void SetExpanded(bool expanded);
    bool Selected() const;
    TTreeView& TreeView() const { return tree_; }

    // The node's row in the tree's client coordinates; empty while the row
    // is not shown (a collapsed parent, scrolled away).
    TRect DisplayRect() const;
    // Repaints the node's row.
    void Invalidate() const;

private:
    friend class TTreeView;
    friend class TreeSelectionGuard;
    TTreeNode(TTreeView& tree, TTreeNode* parent);
    void UpdateIcon();

    TTreeView& tree_;
    TTreeNode* parent_;
    QTreeWidgetItem* item_;
    std::vector<std::unique_ptr<TTreeNode>> children_;
    std::string text_;
    std::intptr_t data_ = 0;
    int imageIndex_ = -1;
    int selectedIndex_ = -1;
};

using TTVChangingEvent = std::function<void(TObject* Sender, TTreeNode* Node, bool& AllowChange)>;
using TTVChangedEvent = std::function<void(TObject* Sender, TTreeNode* Node)>;

class TTreeView : public TWinControl {
public:
    explicit TTreeView(TComponent* owner);
    ~TTreeView() override;

    // Adds a node after the last child of parent (none: after the last root).
    TTreeNode* AddChild(TTreeNode* parent, const std::string& text, std::intptr_t data = 0);
    int RootCount() const { return static_cast<int>(roots_.size()); }
    TTreeNode* Root(int i) const;
    void ClearNodes();

    // The node the user works on, or none.
    TTreeNode* Selected() const;
    void SetSelected(TTreeNode* node);
    // The node whose row holds the client point, or none.
    TTreeNode* NodeAt(int x, int y) const;

    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool v) { readOnly_ = v; }
    int Indent() const;
    void SetIndent(int pixels);
    TCustomImageList* Images() const { return images_; }
    void SetImages(TCustomImageList* images);

    void SetFocus() override;
    bool Focused() const override;
    QTreeWidget* Widget() const { return widget_; }

    TTVChangingEvent OnChanging;
    TTVChangedEvent OnChange;

protected:
    virtual bool CanChange(TTreeNode* node);  // asks OnChanging
    virtual void Change(TTreeNode* node);     // raises OnChange
    void Resize() override;
    void FontChanged() override;
    void Notification(TComponent* component, TOperation op) override;
    TRect NonClientMargins() const override { return {2, 2, 2, 2}; }
    void PaintNonClient(TCanvas& c) override;

private:
    friend class TTreeNode;
    friend class TreeSelectionGuard;
    static TTreeNode* NodeOf(const QTreeWidgetItem* item);
    void ImagesChanged();

    QTreeWidget* widget_;
    std::vector<std::unique_ptr<TTreeNode>> roots_;
    TCustomImageList* images_ = nullptr;
    int imagesLink_ = 0;
    bool readOnly_ = false;
    int quiet_ = 0;  // selection changes made by code
};
