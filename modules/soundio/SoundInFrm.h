#pragma once
// SoundIn: input port 0 as a contraption type ("SoundIn", category
// "Input / Output", one at a time), with its editor: the device input or a
// wave file, the file's position, auto rewind, looping with a delay, and play.
//
// The editor binds nothing: AfterRefresh shows the processor's state and the
// handlers write its properties. Replacing the file takes the signal-context
// lock, so that no block runs while the file changes.
#include <string>

#include "app/ContraptionForm.h"

class KWNumberEdit;
class SWSoundIn;
class TCheckBox;
class TLabel;
class TPanel;
class TSpeedButton;
class TTimer;
class TTrackBar;

class TSoundInForm : public TContraptionForm {
public:
    TSoundInForm(TComponent* owner, SWContraption* contraption);

    TCheckBox* UseInputFileCheckBox;
    TLabel* Label1;
    TPanel* FileNamePanel;
    TSpeedButton* OpenButton;
    TTrackBar* TrackBar1;
    TLabel* DurationLabel;
    TCheckBox* RewindCheckBox;
    TCheckBox* LoopCheckBox;
    TLabel* Label4;
    KWNumberEdit* DelayNumberEdit;
    TLabel* DelayLabel;
    TSpeedButton* PlayStopButton;
    TTimer* Timer1;

    // The picture PlayStopButton shows ("PLAY" or "PAUSE").
    const std::string& PlayGlyph() const { return playGlyph_; }

    void UseInputFileCheckBoxClick();
    void OpenButtonClick();
    void RewindCheckBoxClick();
    void LoopCheckBoxClick();
    void DelayNumberEditChange(double seconds);
    void PlayStopButtonClick();
    void Timer1Timer();
    void TrackBar1Change();

protected:
    void AfterRefresh() override;

private:
    void SetPlayGlyph(const char* name);
    void EnableFileControls(bool enabled);
    void ShowDuration();
    // The engine counts input port 0 as used only while SoundIn reads the device.
    void PortUseChanged();

    SWSoundIn* processor_;
    bool readsDevice_;  // as the engine last heard of it
    std::string playGlyph_;
};

// The maker of "SoundIn" (SWPortMaker<SWSoundInPort, TSoundInForm>).
class SWContraptionMaker;
SWContraptionMaker& SoundInMaker();
