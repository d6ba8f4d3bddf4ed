#pragma once
// The folder chooser of the settings dialog: a folder tree, the chosen folder
// shown below it, OK and Cancel.
#include <string>

#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/FolderTree.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Labels.h"

class TDirectorySelectionForm : public TForm {
public:
    explicit TDirectorySelectionForm(TComponent* owner);
    ~TDirectorySelectionForm() override;

    TFolderTree* DirectoryListBox1;
    TPanel* Panel1;
    TLabel* Label1;
    TButton* OKButton;
    TButton* CancelButton;

    // The folder chosen in the tree.
    std::string Directory() const { return DirectoryListBox1->Directory(); }
    void SetDirectory(const std::string& dir) { DirectoryListBox1->SetDirectory(dir); }

private:
    void ShowDirectory();
};

extern TDirectorySelectionForm* DirectorySelectionForm;
