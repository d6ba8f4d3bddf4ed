#pragma once
// A tree of the file system's folders (from the root), with one current
// folder; it stands where a drive list and a folder list would.
#include <string>

#include "platform/forms/Controls.h"

class QFileSystemModel;
class QTreeView;

class TFolderTree : public TWinControl {
public:
    explicit TFolderTree(TComponent* owner);
    ~TFolderTree() override;

    // The current folder ("/" at first); setting one that does not exist keeps the old.
    const std::string& Directory() const { return directory_; }
    void SetDirectory(const std::string& dir);
    void SetFocus() override;
    QTreeView* View() const { return view_; }

    TNotifyEvent OnChange;

protected:
    void Resize() override;
    TRect NonClientMargins() const override { return {2, 2, 2, 2}; }
    void PaintNonClient(TCanvas& c) override;

private:
    void Select(const std::string& dir);
    QFileSystemModel* model_;
    QTreeView* view_;
    std::string directory_ = "/";
};
