#pragma once
// The preset grid: the drop-down of a contraption's 20 preset slots that an
// editor's preset button opens. It shows which slots hold a preset,
// highlights the slot under the mouse, takes a left click on a stored slot as
// Recall and offers Recall, Store, Clear, Cut, Copy and Paste on a right
// click. It only reports the choice; the editor carries it out. Made once at
// start-up and reused; it never takes the activation from the main window.
#include <array>

#include "platform/forms/Forms.h"

class TMenuItem;
class TPopupMenu;

class TPresetMenuForm : public TForm {
public:
    enum TPresetCommand { cmdNone = 0, cmdRecall = 1, cmdStore = 2, cmdClear = 3, cmdCut = 4, cmdCopy = 5, cmdPaste = 6 };
    static constexpr int kSlots = 20;

    explicit TPresetMenuForm(TComponent* owner);
    ~TPresetMenuForm() override;

    // The one made at start-up; made on first use when there is none.
    static TPresetMenuForm& Instance();

    // Filled by the caller before each showing: slot n (1..20) holds a
    // preset; the clipboard holds a preset of the contraption's type.
    void SetStored(int slot, bool stored);
    bool Stored(int slot) const;
    void SetClipboardHasPreset(bool v) { clipboard_ = v; }

    // Shows the grid with its top left corner at the screen point (kept on
    // the screen) and runs until a choice is made or the grid is dismissed
    // (a press outside it, a left click on an empty slot, Escape). True when
    // a command was chosen: then Command and ChosenSlot tell which.
    bool Execute(int x, int y);
    TPresetCommand Command() const { return command_; }
    // The slot (1..20) the command is for.
    int ChosenSlot() const { return chosen_; }
    // The slot under the mouse (1..20), -1 off the grid; 17 at first, and
    // kept from one showing to the next.
    int HotSlot() const { return hot_; }

    int CellWidth() const { return cellWidth_; }
    int CellHeight() const { return cellHeight_; }
    // The cell of slot n, in client coordinates.
    TRect CellRect(int slot) const;
    // The slot at a client point, or -1.
    int SlotAt(int x, int y) const;

    TPopupMenu* PresetPopupMenu;  // "PopupMenu" in the resource
    TMenuItem* RecalItem;
    TMenuItem* StoreItem;
    TMenuItem* ClearItem;
    TMenuItem* CutItem;
    TMenuItem* CopyItem;
    TMenuItem* PasteItem;

protected:
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void Click() override;
    void KeyDown(std::uint16_t& key, TShiftState shift) override;
    void Paint() override;

private:
    void Choose(TPresetCommand c);
    void DrawCell(int slot);

    int cellWidth_ = 0;
    int cellHeight_ = 0;
    int hot_ = 17;
    int chosen_ = -1;
    std::array<bool, kSlots + 1> stored_{};
    bool clipboard_ = false;
    TPresetCommand command_ = cmdNone;
};

// The instance made at start-up, or none.
extern TPresetMenuForm* PresetMenuForm;
