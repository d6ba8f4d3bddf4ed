#pragma once
// The drum machine's editor: master and voice volumes, the mutes, the choke of
// voices 1 and 2, a file button per voice, the 32-step pattern grid and the
// pattern's rotation.
#include <array>
#include <string>

#include "app/ContraptionForm.h"

class KWDWKnob;
class SWDrums;
class TButton;
class TCheckBox;
class TDrawGrid;
class TLabel;
class TPanel;

class TDrumsForm : public TContraptionForm {
public:
    TDrumsForm(TComponent* owner, SWContraption* contraption);

    // A file button's text for a stored name: "[ empty ]", else the name
    // without its extension, cut to its last 16 characters after "...".
    static std::string FileButtonCaption(const std::string& stored);

    KWDWKnob* MasterVolumeKnob;
    std::array<KWDWKnob*, 5> VolumeKnobs;
    TLabel* Label20;  // "Volume:"
    TCheckBox* MuteCheckBox;
    TCheckBox* Gate12Checkbox;
    TLabel* Label19;  // "Reframe:"
    TButton* ReframeLeftButton;
    TButton* ReframeRightButton;
    TPanel* Panel1;
    std::array<TCheckBox*, 5> MuteCheckBoxes;  // Mute0CheckBox .. Mute4CheckBox
    std::array<TButton*, 5> FileButtons;
    TDrawGrid* SequenceDrawGrid;

protected:
    void AfterRefresh() override;

private:
    void ShowFileButton(int voice);
    void FileButtonClick(int voice);
    void SequenceDrawGridDrawCell(int col, int row, const TRect& rect);
    void SequenceDrawGridMouseDown(int x, int y);
    void SequenceDrawGridKeyDown(std::uint16_t& key);
    void ToggleStep(int col, int row);
    void Reframe(bool earlier);

    SWDrums* processor_;
};
