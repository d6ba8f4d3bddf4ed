#pragma once
// The comb bank's editor: the master gain, and for each comb its frequency (by slider, by
// typed number or by picking a note, with the nearest note shown), its ring time and its gain.
#include "app/ContraptionForm.h"
#include "modules/combs/SW5Combs.h"

class KWDWSlider;
class TBevel;
class TEdit;
class TLabel;
class TPanel;

class TCombs5Form : public TContraptionForm {
public:
    static constexpr int kRows = SW5Combs::kCombs;

    TCombs5Form(TComponent* owner, SWContraption* contraption);

    TLabel* Label1;  // "Master Gain:"
    KWDWSlider* InputGainSlider;
    TBevel* Bevel1;  // the line under the master gain
    TLabel* Label2;  // "Frequency:"
    TLabel* Label3;  // "Reverb time:"
    TLabel* Label4;  // "Gain:"
    // Row k (shown as k + 1) belongs to comb k.
    TLabel* RowLabel[kRows];
    KWDWSlider* FrequencySlider[kRows];
    TEdit* FrequencyEdit[kRows];
    TPanel* NotePanel[kRows];
    KWDWSlider* ReverbSlider[kRows];
    KWDWSlider* GainSlider[kRows];

private:
    // Comb k's frequency changed (group k + 1): its number and its nearest note.
    void FrequencyChanged(int k);
    // The user typed into comb k's frequency edit.
    void FrequencyEditChange(int k);
    // A press on comb k's note: the note picker.
    void NotePanelMouseUp(int k, int x, int y);
    // The edit shows the frequency with two decimals (without taking it as typed).
    void ShowFrequency(int k, double hz);
    // The nearest note, black when the frequency is that note, grey otherwise.
    void ShowNote(int k, double hz);

    SW5Combs* processor_;
    bool showing_ = false;  // the editor itself is writing an edit's text
};
