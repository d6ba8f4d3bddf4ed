#pragma once
// The loop player's editor: the file, the loop's bars, its phase in
// sixteenths, stretch and mute. Its own handlers leave the current preset as
// it is.
#include "app/ContraptionForm.h"

class KWNumberEdit;
class SWLoopPlayer;
class TCheckBox;
class TLabel;
class TPanel;
class TSpeedButton;

class TLoopPlayerForm : public TContraptionForm {
public:
    TLoopPlayerForm(TComponent* owner, SWContraption* contraption);

    TLabel* Label1;  // "File:"
    TPanel* FileNamePanel;
    TSpeedButton* OpenButton;
    TCheckBox* MuteCheckBox;
    TLabel* Label4;  // "Bars:"
    KWNumberEdit* BarsNumberEdit;
    TLabel* Label2;  // "Phase:"
    KWNumberEdit* PhaseNumberEdit;
    TCheckBox* StretchCheckBox;

protected:
    void AfterRefresh() override;

private:
    void ShowFileName();
    void OpenButtonClick();
    void BarsNumberEditChange(double value);
    void PhaseNumberEditChange(double value);
    void StretchCheckBoxClick();

    SWLoopPlayer* processor_;
};
