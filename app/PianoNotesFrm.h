#pragma once
// The note picker: a small piano keyboard window that pops up beside a
// control and returns the key the user clicks.
#include "platform/forms/Forms.h"

class KWPianoKeyboard;
class TButton;
class TPanel;

class TPianoNotes : public TForm {
public:
    explicit TPianoNotes(TComponent* owner);

    KWPianoKeyboard* Keyboard;
    TPanel* Panel2;  // the selected key's name
    TButton* Button1;

private:
    void KeyboardChange();
};

// Shows the picker centred on the screen point (kept on the screen), with
// the keyboard from `bottomKey` over `keyRange` keys and `selectedKey`
// selected, and waits: the key clicked, or -1 when the user cancelled
// (the Cancel button, or clicking elsewhere).
int ShowNotePicker(int x, int y, int selectedKey, int bottomKey, int keyRange);
