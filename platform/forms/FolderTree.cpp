#include "platform/forms/FolderTree.h"

#include <QFileSystemModel>
#include <QHeaderView>
#include <QTreeView>

#include <filesystem>

#include "platform/forms/ExtCtrls.h"

TFolderTree::TFolderTree(TComponent* owner) : TWinControl(owner), view_(new QTreeView(this)) {
    view_->setFrameShape(QFrame::NoFrame);
    view_->setHeaderHidden(true);
    std::error_code ec;
    const std::filesystem::path here = std::filesystem::current_path(ec);
    directory_ = ec || here.empty() ? "/" : here.lexically_normal().string();
    SetTabStop(true);
    SetBounds(0, 0, 145, 97);
}

TFolderTree::~TFolderTree() {
    MarkDestroying();
    CloseModel();
}

void TFolderTree::OpenModel() {
    if (model_) return;
    model_ = new QFileSystemModel(this);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    model_->setRootPath("/");
    view_->setModel(model_);
    for (int c = 1; c < model_->columnCount(); ++c) view_->hideColumn(c);
    QObject::connect(view_->selectionModel(), &QItemSelectionModel::currentChanged, view_,
                     [this](const QModelIndex& now, const QModelIndex&) {
                         plat::Guard([&] {
                             if (!model_) return;
                             std::string dir = model_->filePath(now).toStdString();
                             if (dir.empty() || dir == directory_) return;
                             directory_ = dir;
                             if (OnChange) OnChange(this);
                         });
                     });
    Select(directory_);
}

void TFolderTree::CloseModel() {
    if (!model_) return;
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
    if (clean.size() > 1 && clean.back() == '/') clean.pop_back();
    Select(clean);
    if (clean != directory_) {
        directory_ = clean;
        if (OnChange) OnChange(this);
    }
}

void TFolderTree::Select(const std::string& dir) {
    if (!model_) return;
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
