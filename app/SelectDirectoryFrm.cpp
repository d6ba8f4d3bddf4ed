#include "app/SelectDirectoryFrm.h"

#include "platform/shell/UserFolders.h"

TDirectorySelectionForm* DirectorySelectionForm = nullptr;

TDirectorySelectionForm::TDirectorySelectionForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("DirectorySelectionForm");
    SetCaption("Select A Directory...");
    SetBorderStyle(bsDialog);
    SetPosition(poScreenCenter);
    SetClientWidth(253);
    SetClientHeight(269);

    DirectoryListBox1 = new TFolderTree(this);
    DirectoryListBox1->SetName("DirectoryListBox1");
    DirectoryListBox1->SetParent(this);
    DirectoryListBox1->SetBounds(5, 8, 243, 201);
    DirectoryListBox1->OnChange = [this](TObject*) { ShowDirectory(); };

    Panel1 = new TPanel(this);
    Panel1->SetName("Panel1");
    Panel1->SetParent(this);
    Panel1->SetBounds(5, 213, 243, 21);
    // No sunken edge: the folder's name shows as the text it is, not as a field one
    // could type in (keys typed here go to the tree).
    Panel1->SetBevelOuter(bvNone);

    Label1 = new TLabel(this);
    Label1->SetName("Label1");
    Label1->SetParent(Panel1);
    Label1->SetAutoSize(false);
    Label1->SetBounds(4, 3, 235, 15);

    OKButton = new TButton(this);
    OKButton->SetName("OKButton");
    OKButton->SetParent(this);
    OKButton->SetCaption("OK");
    OKButton->SetBounds(92, 240, 75, 25);
    OKButton->SetModalResult(mrOk);
    OKButton->SetDefault(true);

    CancelButton = new TButton(this);
    CancelButton->SetName("CancelButton");
    CancelButton->SetParent(this);
    CancelButton->SetCaption("Cancel");
    CancelButton->SetBounds(173, 240, 75, 25);
    CancelButton->SetModalResult(mrCancel);
    CancelButton->SetCancel(true);
    EndLoading();
    // Where the other dialogs start while no folder is known; later where it was left.
    DirectoryListBox1->SetDirectory(plat::DocumentsFolder().string());
    ShowDirectory();
    DirectorySelectionForm = this;
    DoCreate();
}

TDirectorySelectionForm::~TDirectorySelectionForm() {
    if (DirectorySelectionForm == this) DirectorySelectionForm = nullptr;
}

void TDirectorySelectionForm::ShowDirectory() { Label1->SetCaption(DirectoryListBox1->Directory()); }
