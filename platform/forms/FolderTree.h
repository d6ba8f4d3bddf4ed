#pragma once
// A tree of the file system's folders (from the root), with one current
// folder; it stands where a drive list and a folder list would. The tree
// reads the file system only while it shows: its model is made when it
// shows and released when it hides, so that no folder stays watched.
#include <string>

#include "platform/forms/Controls.h"

class QFileSystemModel;
class QTreeView;

class TFolderTree : public TWinControl {
public:
    explicit TFolderTree(TComponent* owner);
    ~TFolderTree() override;

    // The current folder (the working folder at first, then the last one
    // chosen); setting one that does not exist keeps the old.
    const std::string& Directory() const { return directory_; }
    void SetDirectory(const std::string& dir);
    void SetFocus() override;
    QTreeView* View() const { return view_; }

    TNotifyEvent OnChange;

protected:
    void Resize() override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    TRect NonClientMargins() const override { return {2, 2, 2, 2}; }
    void PaintNonClient(TCanvas& c) override;

private:
    void Select(const std::string& dir);
    void OpenModel();
    void CloseModel();
    QFileSystemModel* model_ = nullptr;
    QTreeView* view_;
    std::string directory_;
};
