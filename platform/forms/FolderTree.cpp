#include "platform/forms/FolderTree.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

#include <filesystem>

#include "platform/forms/ExtCtrls.h"

TFolderTree::TFolderTree(TComponent* owner)
    : TWinControl(owner), model_(new QFileSystemModel(this)), view_(new QTreeView(this)) {
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model_->setRootPath("/");
    view_->setModel(model_);
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHeaderHidden(true);
    for (int c = 1; c < model_->columnCount(); ++c) view_->hideColumn(c);
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, view_,
                     [this](const QModelIndex& now, const QModelIndex&) {
                         plat::Guard([&] {
                             std::string dir = model_->filePath(now).toStdString();
                             if (dir.empty() || dir == directory_) return;
                             directory_ = dir;
                             if (OnChange) OnChange(this);
                         });
                     });
    SetTabStop(true);
    SetBounds(0, 0, 145, 97);
    Select(directory_);
}

TFolderTree::~TFolderTree() { MarkDestroying(); }

void TFolderTree::SetDirectory(const std::string& dir) {
    std::error_code ec;
    if (dir.empty() || !std::filesystem::is_directory(dir, ec)) return;
    std::string clean = std::filesystem::path(dir).lexically_normal().string();
    if (clean.size() > 1 && clean.back() == '/') clean.pop_back();
    Select(clean);
    if (clean != directory_) {
        directory_ = clean;
        if (OnChange) OnChange(this);
    }
}

void TFolderTree::Select(const std::string& dir) {
    QModelIndex i = model_->index(QString::fromStdString(dir));
    if (!i.isValid()) return;
    view_->setCurrentIndex(i);
    view_->scrollTo(i);
}

void TFolderTree::SetFocus() { view_->setFocus(Qt::OtherFocusReason); }

void TFolderTree::Resize() {
    TPoint o = ClientOffset();
    view_->setGeometry(o.x, o.y, ClientWidth(), ClientHeight());
    TWinControl::Resize();
}

void TFolderTree::PaintNonClient(TCanvas& c) { plat::PaintClientEdge(c, Width(), Height()); }
