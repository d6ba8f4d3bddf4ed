/*
 * Wraps a Qt tree view around a file system model that exists only between showEvent and
 * hideEvent, while directory_ outlives it and is selected anew at each show. The user's choice
 * comes back through the currentChanged handler; the program's goes through SetDirectory and
 * Select. Select also sets following_, so that FollowCurrent scrolls back as rows arrive, until
 * eventFilter sees the user's input.
 */
#include "platform/forms/FolderTree.h"

#include <QEvent>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeView>

#include <filesystem>
#include <vector>

#include "platform/forms/ExtCtrls.h"

TFolderTree::TFolderTree(TComponent* owner) : TWinControl(owner), view_(new QTreeView(this)) {
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHeaderHidden(true);
    // The user's own hand in the tree ends the following of the current folder.
    for (QObject* o : HandParts()) o->installEventFilter(this);
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    directory_ = ec || here.empty() ? "/" : here.lexically_normal().string();
    SetTabStop(true);
    SetBounds(0, 0, 145, 97);
}

TFolderTree::~TFolderTree() {
    MarkDestroying();
    // view_ is a child widget and outlives this destructor's body, so the filters and the model's
    // signals are cut first; later events would reach a half-destroyed object.
    for (QObject* o : HandParts()) o->removeEventFilter(this);
    CloseModel();
}

// Clicks and the wheel arrive at the viewport or a scroll bar, keys at the view itself, so a
// filter on view_ alone would miss input.
std::vector<QObject*> TFolderTree::HandParts() const {
    return {view_, view_->viewport(), view_->verticalScrollBar(), view_->horizontalScrollBar()};
}

void TFolderTree::OpenModel() {
    if (model_) return;
    model_ = new QFileSystemModel(this);
    // Hidden folders (settings, caches) are left out, as file dialogs leave them out.
    // A current folder inside one still shows, and the way to it: the model keeps
    // what it was asked for by name.
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
    model_->setRootPath("/");
    view_->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c) view_->hideColumn(c);
    // Connected after setModel, which gives the view a new selection model each time.
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, view_,
                     [this](const QModelIndex& now, const QModelIndex&) {
                         plat::Guard([&] {
                             if (!model_) return;
                             std::string dir = model_->filePath(now).toStdString();
                             // Selecting directory_ itself, as OpenModel does, is no change and
                             // fires nothing.
                             if (dir.empty() || dir == directory_) return;
                             directory_ = dir;
                             if (OnChange) OnChange(this);
                         });
                     });
    // Rows that come in, and their sorting, move the current folder.
    QObject::connect(model_, &QAbstractItemModel::rowsInserted, view_, [this] { FollowCurrent(); });
    QObject::connect(model_, &QAbstractItemModel::layoutChanged, view_, [this] { FollowCurrent(); });
    QObject::connect(model_, &QFileSystemModel::directoryLoaded, view_, [this] { FollowCurrent(); });
    Select(directory_);
}

void TFolderTree::CloseModel() {
    following_ = false;
    if (!model_) return;
    // setModel leaves the old selection model alive, so it is fetched first and deleted by hand.
    QItemSelectionModel* selection = view_->selectionModel();
    view_->setModel(nullptr);
    delete selection;
    delete model_;
    model_ = nullptr;
}

void TFolderTree::showEvent(QShowEvent* e) {
    TWinControl::showEvent(e);
    plat::Guard([&] { OpenModel(); });
}

void TFolderTree::hideEvent(QHideEvent* e) {
    TWinControl::hideEvent(e);
    CloseModel();
}

void TFolderTree::SetDirectory(const std::string& dir) {
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return;
    std::string clean = std::filesystem::path(dir).lexically_normal().string();
    // "/usr/share/../lib/" is "/usr/lib/" by now and becomes "/usr/lib", the form the model's
    // paths have; the size test keeps "/" whole.
    if (clean.size() > 1 && clean.back() == '/') clean.pop_back();
    Select(clean);
    // In a showing tree, Select has normally set directory_ and fired OnChange through the handler
    // already; a hidden tree has no model, so both happen here.
    if (clean != directory_) {
        directory_ = clean;
        if (OnChange) OnChange(this);
    }
}

void TFolderTree::Select(const std::string& dir) {
    if (!model_) return;
    QModelIndex i = model_->index(QString::fromStdString(dir));
    if (!i.isValid()) return;
    // For /usr/share/doc this opens /usr/share, /usr and /.
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent()) view_->expand(p);
    view_->setCurrentIndex(i);
    following_ = true;
    view_->scrollTo(i, QAbstractItemView::PositionAtCenter);
}

void TFolderTree::FollowCurrent() {
    if (!following_ || !model_) return;
    plat::Guard([&] {
        const QModelIndex i = view_->currentIndex();
        if (i.isValid()) view_->scrollTo(i, QAbstractItemView::PositionAtCenter);
    });
}

bool TFolderTree::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::KeyPress:
            following_ = false;
            break;
        default:
            break;
    }
    // The input is only noted; the tree still receives it.
    return TWinControl::eventFilter(watched, e);
}

void TFolderTree::SetFocus() { view_->setFocus(Qt::OtherFocusReason); }

void TFolderTree::Resize() {
    TPoint o = ClientOffset();
    // Kept to the client area, as the view would otherwise cover the edge that PaintNonClient
    // draws.
    view_->setGeometry(o.x, o.y, ClientWidth(), ClientHeight());
    TWinControl::Resize();
}

void TFolderTree::PaintNonClient(TCanvas& c) { plat::PaintClientEdge(c, Width(), Height()); }
