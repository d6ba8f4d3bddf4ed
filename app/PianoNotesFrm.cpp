/*
 * Lets the user pick a key on a small piano keyboard and hands it back as the window's modal
 * result. ShowNotePicker builds a fresh window for each call, sets the keyboard's range and
 * selection, fits and places the window, then blocks in ShowModal. Releasing the mouse on the
 * keyboard ends it with the selected key's number, while Cancel, losing the activation and closing
 * end it with -1.
 */
#include "app/PianoNotesFrm.h"

#include <memory>

#include "app/EditorValues.h"
#include "controls/KWPianoKeyboard.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"

TPianoNotes::TPianoNotes(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("PianoNotes");
    SetBorderStyle(bsToolWindow);
    SetBorderIcons(0);
    SetCaption("Select A Note...");
    SetPosition(poDefault);
    SetClientWidth(383);
    SetClientHeight(88);

    Keyboard = new KWPianoKeyboard(this);
    Keyboard->SetName("Keyboard");
    Keyboard->SetParent(this);
    Keyboard->SetBounds(0, 0, 383, 65);
    Keyboard->SetBottomKey(12);
    Keyboard->SetKeyRange(65);
    Keyboard->SetSelectedKey(12);
    Keyboard->SetAutoSize(true);
    Keyboard->OnChange = [this](TObject*) { KeyboardChange(); };
    Keyboard->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int, int) {
        SetModalResult(Keyboard->SelectedKey());
    };

    Panel2 = new TPanel(this);
    Panel2->SetName("Panel2");
    Panel2->SetParent(this);
    Panel2->SetBounds(0, 67, 41, 21);
    Panel2->SetBevelOuter(bvLowered);

    Button1 = new TButton(this);
    Button1->SetName("Button1");
    Button1->SetParent(this);
    Button1->SetBounds(43, 67, 340, 21);
    Button1->SetCaption("Cancel");
    Button1->SetTabStop(false);
    Button1->OnClick = [this](TObject*) { SetModalResult(-1); };

    // Clicking elsewhere cancels (once a choice is made, the window going
    // away is no cancel).
    OnDeactivate = [this](TObject*) {
        if (Modal() && ModalResult() == mrNone) SetModalResult(-1);
    };
    // Closed by the window manager: cancelled as well (a plain close would
    // answer mrCancel, which reads as a key).
    OnCloseQuery = [this](TObject*, bool& canClose) {
        canClose = false;
        if (Modal()) SetModalResult(-1);
    };
    EndLoading();
    // The key was selected before OnChange was set and before Panel2 existed, so the first caption
    // has to be filled in here.
    KeyboardChange();
}

void TPianoNotes::KeyboardChange() { Panel2->SetCaption(NoteName(Keyboard->SelectedKey())); }

int ShowNotePicker(int x, int y, int selectedKey, int bottomKey, int keyRange) {
    auto picker = std::make_unique<TPianoNotes>(Application);
    KWPianoKeyboard& kb = *picker->Keyboard;
    kb.SetBottomKey(bottomKey);
    kb.SetKeyRange(keyRange);
    kb.SetSelectedKey(selectedKey);
    picker->Panel2->SetCaption(NoteName(kb.SelectedKey()));
    // The window is as wide as the keyboard (and the pixel beside it that the
    // Cancel button reaches).
    picker->SetClientWidth(kb.Width() + 1);
    // The button starts at 43, so its right edge is 43 + width - 42, the client width set above: a
    // 382 wide keyboard gives a 340 wide button in a 383 wide client area.
    picker->Button1->SetWidth(kb.Width() - 42);
    // Centring uses the final window width, so it must come after the resizing. On a 1920 wide
    // screen, a 400 wide window at x = 1850 would start at 1650 and is moved back to 1520.
    int left = x - picker->Width() / 2, top = y - picker->Height() / 2;
    const int sw = Screen().Width(), sh = Screen().Height();
    if (left < 0) left = 0;
    else if (sw < left + picker->Width()) left = sw - picker->Width();
    if (top < 0) top = 0;
    else if (sh < top + picker->Height()) top = sh - picker->Height();
    picker->SetBounds(left, top, picker->Width(), picker->Height());
    return picker->ShowModal();
}
