/*
 * Shows a tree of nodes in a QTreeWidget: each node owns one widget item, and the item carries the
 * node's address under kNodeRole, so rows and nodes can be turned into each other. A user's move
 * passes from the view through TreeSelectionGuard, which asks CanChange(), into the selection
 * model, and leaves by selectionChanged as a call of Change(). Code that changes the selection
 * raises quiet_ first, which silences both the guard and the signal handler. Nodes must go before
 * the widget does, because a node deletes its own item.
 */
#include "platform/forms/TreeView.h"

#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QPixmap>
#include <QTreeWidget>

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/ImgList.h"

namespace {
constexpr int kNodeRole = Qt::UserRole;

// The using declarations make the conversions between item and index callable from outside, for
// the guard and for Selected().
class NodeWidget : public QTreeWidget {
public:
    using QTreeWidget::QTreeWidget;
    using QTreeWidget::indexFromItem;
    using QTreeWidget::itemFromIndex;
};
}  // namespace

// Every selection the view makes passes here, so the owner can refuse a move
// before anything changes. Moving only the current row (a mouse press does
// that before it selects, focus does it on its own) selects nothing and is
// never asked about. One key press or click makes several calls here; the
// owner is asked once for them.
class TreeSelectionGuard : public QItemSelectionModel {
public:
    // The widget is the Qt parent, so the guard is deleted with it.
    TreeSelectionGuard(QAbstractItemModel* model, TTreeView& tree)
        : QItemSelectionModel(model, tree.widget_), tree_(tree) {}
    // The nodes asked about are gone.
    void Forget() { asked_ = nullptr; }

    // A refusal drops the whole call, so neither the current row nor the selection moves. When
    // allowed, the base goes on to call select(), which gets the answer kept in asked_ instead of
    // asking again.
    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
        if (command == QItemSelectionModel::NoUpdate || Allowed(index))
            QItemSelectionModel::setCurrentIndex(index, command);
    }
    void select(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override {
        if (Allowed(index)) QItemSelectionModel::select(index, command);
        else Restore();
    }
    void select(const QItemSelection& selection, QItemSelectionModel::SelectionFlags command) override {
        const QModelIndexList list = selection.indexes();
        // With single selection the first index stands for the whole selection. An empty one only
        // clears, so it passes unasked.
        if (list.isEmpty() || Allowed(list.first())) QItemSelectionModel::select(selection, command);
        else Restore();
    }

private:
    bool Allowed(const QModelIndex& index) {
        if (tree_.quiet_ > 0 || !index.isValid()) return true;
        TTreeNode* node = TTreeView::NodeOf(Widget().itemFromIndex(index));
        if (!node || node == tree_.Selected()) return true;
        // A click on node B may arrive here several times: the first call asks and stores the
        // answer, the later ones return it.
        if (node == asked_) return answer_;
        // Starts as false, so the move is refused unless CanChange() returns true.
        bool allow = false;
        plat::Guard([&] { allow = tree_.CanChange(node); });
        asked_ = node;
        answer_ = allow;
        return allow;
    }
    // A refused press leaves the current row with the selection.
    void Restore() {
        TTreeNode* selected = tree_.Selected();
        // With nothing selected the index is invalid, which leaves no current row. NoUpdate keeps
        // the selection itself as it is.
        QModelIndex at = selected ? Widget().indexFromItem(selected->item_) : QModelIndex();
        QItemSelectionModel::setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    }
    // The cast holds because the TTreeView constructor makes widget_ a NodeWidget.
    NodeWidget& Widget() const { return static_cast<NodeWidget&>(*tree_.widget_); }

    // Each input event starts afresh.
    bool eventFilter(QObject* watched, QEvent* e) override {
        // Dropping asked_ here lets a second click on a refused node ask the owner again. The
        // event itself is passed on, not consumed.
        switch (e->type()) {
            case QEvent::KeyPress:
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
                asked_ = nullptr;
                break;
            default:
                break;
        }
        return QItemSelectionModel::eventFilter(watched, e);
    }

    TTreeView& tree_;
    // Only compared, never dereferenced; answer_ counts only while this is set.
    TTreeNode* asked_ = nullptr;
    bool answer_ = true;
};

// ---- node -------------------------------------------------------------------------
TTreeNode::TTreeNode(TTreeView& tree, TTreeNode* parent)
    : tree_(tree), parent_(parent),
      item_(parent ? new QTreeWidgetItem(parent->item_) : new QTreeWidgetItem(tree.widget_)) {
    // NodeOf() reads this address back. It stays valid because nodes live on the heap and cannot
    // be copied.
    item_->setData(0, kNodeRole, QVariant::fromValue<quintptr>(reinterpret_cast<quintptr>(this)));
}

TTreeNode::~TTreeNode() {
    // The children must go first: deleting an item deletes its child items, which the child nodes
    // would then delete a second time.
    children_.clear();
    delete item_;  // takes the row out of the tree
}

void TTreeNode::SetText(const std::string& text) {
    text_ = text;
    item_->setText(0, QString::fromStdString(text));
}

void TTreeNode::SetImageIndex(int index) {
    if (index == imageIndex_) return;
    imageIndex_ = index;
    UpdateIcon();
}

void TTreeNode::SetSelectedIndex(int index) {
    if (index == selectedIndex_) return;
    selectedIndex_ = index;
    UpdateIcon();
}

// Puts both pictures into one icon, and the view picks the Selected one when it paints a selected
// row. A null picture is left out, and without an image list the empty icon wipes the old one.
void TTreeNode::UpdateIcon() {
    TCustomImageList* images = tree_.images_;
    QIcon icon;
    if (images) {
        QImage normal = images->Image(imageIndex_), selected = images->Image(selectedIndex_);
        if (!normal.isNull()) icon.addPixmap(QPixmap::fromImage(normal), QIcon::Normal);
        if (!selected.isNull()) icon.addPixmap(QPixmap::fromImage(selected), QIcon::Selected);
    }
    item_->setIcon(0, icon);
}

TTreeNode* TTreeNode::Item(int i) const {
    return i >= 0 && i < Count() ? children_[static_cast<std::size_t>(i)].get() : nullptr;
}

bool TTreeNode::Expanded() const { return item_->isExpanded(); }
void TTreeNode::SetExpanded(bool expanded) { item_->setExpanded(expanded); }
bool TTreeNode::Selected() const { return tree_.Selected() == this; }

TRect TTreeNode::DisplayRect() const {
    QTreeWidget* w = tree_.widget_;
    QRect r = w->visualItemRect(item_);
    // A row under a collapsed parent has an empty rectangle, and a scrolled one lies outside the
    // viewport; both give an empty result.
    if (r.isEmpty() || !r.intersects(w->viewport()->rect())) return {};
    // Goes from viewport to control to client coordinates: with a client offset of (2, 2), a row
    // mapped to (2, 18) is returned at (0, 16).
    QPoint at = w->viewport()->mapTo(&tree_, r.topLeft());
    TPoint o = tree_.ClientOffset();
    return Bounds(at.x() - o.x, at.y() - o.y, r.width(), r.height());
}

void TTreeNode::Invalidate() const {
    QTreeWidget* w = tree_.widget_;
    w->viewport()->update(w->visualItemRect(item_));
}

// ---- tree -------------------------------------------------------------------------
TTreeView::TTreeView(TComponent* owner) : TWinControl(owner), widget_(new NodeWidget(this)) {
    widget_->setColumnCount(1);
    widget_->setHeaderHidden(true);
    widget_->setFrameShape(QFrame::NoFrame);
    widget_->setSelectionMode(QAbstractItemView::SingleSelection);
    widget_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    widget_->setIndentation(19);
    // setSelectionModel() does not delete the model it replaces, so the old one is kept here and
    // deleted once the guard is in place.
    QItemSelectionModel* old = widget_->selectionModel();
    auto* guard = new TreeSelectionGuard(widget_->model(), *this);
    widget_->setSelectionModel(guard);
    delete old;
    // Keys arrive at the widget and mouse events at its viewport, so the guard has to watch both.
    widget_->installEventFilter(guard);
    widget_->viewport()->installEventFilter(guard);
    QObject::connect(widget_->selectionModel(), &QItemSelectionModel::selectionChanged, widget_,
                     [this](const QItemSelection&, const QItemSelection&) {
                         if (quiet_ > 0) return;
                         plat::Guard([&] { Change(Selected()); });
                     });
    SetTabStop(true);
    SetBounds(0, 0, 121, 97);
}

TTreeView::~TTreeView() {
    MarkDestroying();
    // Never lowered again: removing rows can change the selection, and that must not raise
    // OnChange during destruction.
    ++quiet_;
    roots_.clear();
    // Otherwise the list would keep a callback into a destroyed tree.
    if (images_) images_->RemoveChangeLink(imagesLink_);
}

TTreeNode* TTreeView::AddChild(TTreeNode* parent, const std::string& text, std::intptr_t data) {
    // A parent from another tree is refused with nullptr and nothing is added.
    if (parent && &parent->tree_ != this) return nullptr;
    std::unique_ptr<TTreeNode> node(new TTreeNode(*this, parent));
    node->SetText(text);
    node->SetData(data);
    // The tree keeps ownership. The returned pointer survives later additions, since the vectors
    // move only the owning pointers, but not ClearNodes().
    TTreeNode* added = node.get();
    (parent ? parent->children_ : roots_).push_back(std::move(node));
    return added;
}

TTreeNode* TTreeView::Root(int i) const {
    return i >= 0 && i < RootCount() ? roots_[static_cast<std::size_t>(i)].get() : nullptr;
}

void TTreeView::ClearNodes() {
    // A new node could be allocated at an old address and would then inherit the stale answer.
    static_cast<TreeSelectionGuard*>(widget_->selectionModel())->Forget();
    ++quiet_;
    // Cleared before the nodes go, so that no selected row is removed.
    widget_->selectionModel()->clear();
    roots_.clear();
    --quiet_;
}

TTreeNode* TTreeView::NodeOf(const QTreeWidgetItem* item) {
    if (!item) return nullptr;
    return reinterpret_cast<TTreeNode*>(item->data(0, kNodeRole).value<quintptr>());
}

// Reads the selection, not the current row, which can differ for a moment during a mouse press.
TTreeNode* TTreeView::Selected() const {
    const QModelIndexList list = widget_->selectionModel()->selectedIndexes();
    if (list.isEmpty()) return nullptr;
    return NodeOf(static_cast<NodeWidget*>(widget_)->itemFromIndex(list.first()));
}

void TTreeView::SetSelected(TTreeNode* node) {
    if (node && &node->tree_ != this) return;
    // A counter rather than a flag, so nested silent changes stay silent until the outermost one
    // ends.
    ++quiet_;
    if (node) {
        widget_->setCurrentItem(node->item_);
        widget_->scrollToItem(node->item_);
    } else {
        widget_->selectionModel()->clear();
    }
    --quiet_;
}

// The reverse of the mapping in DisplayRect(); a point below the last row gives nullptr.
TTreeNode* TTreeView::NodeAt(int x, int y) const {
    TPoint o = ClientOffset();
    QPoint at = widget_->viewport()->mapFrom(this, QPoint(x + o.x, y + o.y));
    return NodeOf(widget_->itemAt(at));
}

int TTreeView::Indent() const { return widget_->indentation(); }
void TTreeView::SetIndent(int pixels) { widget_->setIndentation(pixels); }

void TTreeView::SetImages(TCustomImageList* images) {
    if (images == images_) return;
    if (images_) {
        images_->RemoveChangeLink(imagesLink_);
        RemoveFreeNotification(images_);
    }
    images_ = images;
    if (images_) {
        FreeNotification(images_);
        imagesLink_ = images_->AddChangeLink([this] { ImagesChanged(); });
    }
    // Runs for a null list too, so that the old pictures disappear from the rows.
    ImagesChanged();
}

void TTreeView::ImagesChanged() {
    if (images_) widget_->setIconSize(QSize(images_->Width(), images_->Height()));
    // A std::function, because the lambda has to call itself by name to go down through the
    // children.
    std::function<void(std::vector<std::unique_ptr<TTreeNode>>&)> each = [&](auto& nodes) {
        for (auto& n : nodes) {
            n->UpdateIcon();
            each(n->children_);
        }
    };
    each(roots_);
}

void TTreeView::Notification(TComponent* component, TOperation op) {
    TWinControl::Notification(component, op);
    if (op == opRemove && component == images_) {
        // The list is going away, so the pointer is dropped without unlinking from it; the icons
        // are then rebuilt empty.
        images_ = nullptr;
        ImagesChanged();
    }
}

bool TTreeView::CanChange(TTreeNode* node) {
    // A handler has to set this to false to refuse; without a handler each move is allowed.
    bool allow = true;
    if (OnChanging) OnChanging(this, node, allow);
    return allow;
}

void TTreeView::Change(TTreeNode* node) {
    if (OnChange) OnChange(this, node);
}

void TTreeView::SetFocus() { widget_->setFocus(Qt::OtherFocusReason); }
bool TTreeView::Focused() const { return widget_->hasFocus(); }

void TTreeView::Resize() {
    TPoint o = ClientOffset();
    widget_->setGeometry(o.x, o.y, ClientWidth(), ClientHeight());
    TWinControl::Resize();
}

void TTreeView::FontChanged() {
    widget_->setFont(Font().ToQFont());
    TWinControl::FontChanged();
}

void TTreeView::PaintNonClient(TCanvas& c) { plat::PaintClientEdge(c, Width(), Height()); }
