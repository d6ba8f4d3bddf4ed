/*
 * Shows a modal list of the contraption types a document needs but the program lacks, with how
 * often each was named. The constructor lays out an explanation, a two-column list and an OK
 * button. Fill then turns the raw names, repeats included, into one row per name before the dialog
 * is shown. The counts are kept as text in the list itself, so there is no separate table to hold
 * in step.
 */
#include "app/UnknownContraptionsFrm.h"

#include <charconv>

#include "app/Pictures.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Image.h"
#include "platform/forms/ListView.h"
#include "platform/forms/Memo.h"

TUnknownContraptionsForm* UnknownContraptionsForm = nullptr;

TUnknownContraptionsForm::TUnknownContraptionsForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("UnknownContraptionsForm");
    SetCaption("Document Contains Unavailable Contraptions");
    SetBorderStyle(bsDialog);
    SetBounds(0, 0, 434, 307);
    SetPosition(poScreenCenter);

    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetParent(this);
    Image1->SetBounds(11, 11, 32, 32);
    TBitmap icon;
    sw::LoadProgramIcon(icon);
    Image1->SetPicture(icon);

    Memo1 = new TMemo(this);
    Memo1->SetName("Memo1");
    Memo1->SetParent(this);
    // The memo is dressed as plain text: no border, the dialog's colour, an arrow cursor and no
    // tab stop. Wrapping is off, so the lines break just where they are written below.
    Memo1->SetBorderStyle(bsNone);
    // Four pixels left of and twenty-four wider than laid out: its longest
    // line, as the text adds up its fractions of a pixel, shows whole without
    // a scroll bar.
    Memo1->SetBounds(56, 11, 376, 117);
    Memo1->SetReadOnly(true);
    Memo1->SetColor(clBtnFace);
    Memo1->SetCursor(crArrow);
    Memo1->SetTabStop(false);
    Memo1->SetWordWrap(false);
    Memo1->SetLines({
        "The selected Sablewire document could not be opened successfully as ",
        "it makes use of contraptions that are unavailable. The available portions of ",
        "the document will be loaded into a new untitled document.",
        "",
        "The unavailable contraptions are listed below. They are most likely ",
        "plug-ins from other makers. Close Sablewire, install the listed plug-ins ",
        "and the document will open completely.",
    });

    ListView1 = new TListView(this);
    ListView1->SetName("ListView1");
    ListView1->SetParent(this);
    ListView1->SetBounds(58, 130, 352, 103);
    // The columns take 348 of the list's 352 pixels, which leaves 4 spare.
    ListView1->AddColumn("Contraption ", 248);
    ListView1->AddColumn("Times Used", 100);

    Button1 = new TButton(this);
    Button1->SetName("Button1");
    Button1->SetParent(this);
    Button1->SetBounds(335, 246, 76, 24);
    Button1->SetCaption("OK");
    Button1->SetDefault(true);
    Button1->SetModalResult(mrOk);
    // A click on the text hands the focus to OK, so the memo does not keep it.
    Memo1->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) { Button1->SetFocus(); };

    EndLoading();
    UnknownContraptionsForm = this;
    DoCreate();
}

TUnknownContraptionsForm::~TUnknownContraptionsForm() {
    if (UnknownContraptionsForm == this) UnknownContraptionsForm = nullptr;
}

void TUnknownContraptionsForm::Fill(const std::vector<std::string>& names) {
    ListView1->BeginUpdate();
    // Rows from an earlier call would otherwise be counted into this one.
    ListView1->ClearItems();
    for (const std::string& name : names) {
        // The caption is the lookup key. The names "A", "B", "A" add A with 1, add B with 1, then
        // raise A to 2.
        const int row = ListView1->FindCaption(name);
        if (row < 0) {
            // Subitem 0 is the second column, "Times Used"; the caption fills the first.
            ListView1->SetSubItem(ListView1->AddItem(name), 0, "1");
            continue;
        }
        const std::string used = ListView1->SubItem(row, 0);
        int n = 0;
        // Text that is not a number leaves n at 0, so the count restarts at 1; from_chars does not
        // throw.
        std::from_chars(used.data(), used.data() + used.size(), n);
        ListView1->SetSubItem(row, 0, std::to_string(n + 1));
    }
    // Sorted once, after counting, so rows do not move while the loop is using their indexes.
    ListView1->AlphaSort();
    ListView1->EndUpdate();
}

TModalResult TUnknownContraptionsForm::Execute(const std::vector<std::string>& names) {
    Fill(names);
    return ShowModal();
}
