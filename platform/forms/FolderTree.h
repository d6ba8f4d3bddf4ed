#pragma once
// A tree of the file system's folders (from the root), with one current
// folder; it stands where a drive list and a folder list would. The tree
// reads the file system only while it shows: its model is made when it
// shows and released when it hides, so that no folder stays watched.
//
// Hidden folders are left out; a current folder inside one still shows.
//
// It shows its current folder open down to it, selected and in view. The
// folders above are read after the tree first shows, and their other
// folders push the current one down as they come in: until the user scrolls,
// clicks or types in the tree, it keeps the current folder in view.
#include <string>
#include <vector>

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
    bool eventFilter(QObject* watched, QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    TRect NonClientMargins() const override { return {2, 2, 2, 2}; }
    void PaintNonClient(TCanvas& c) override;

private:
    void Select(const std::string& dir);
    void FollowCurrent();
    // Where the user's mouse and keys reach the tree.
    std::vector<QObject*> HandParts() const;
    void OpenModel();
    void CloseModel();
    QFileSystemModel* model_ = nullptr;
    QTreeView* view_;
    std::string directory_;
    bool following_ = false;  // the current folder is kept in view
};
