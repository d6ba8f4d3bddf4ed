#pragma once
// SoundOut: output port 0 as a contraption type ("SoundOut", category
// "Input / Output", one at a time), with its editor: the file to record to
// and play back, append or overwrite, the punch mode (by hand, with SoundIn,
// or timed), record and play.
//
// The editor binds nothing: AfterRefresh shows the recorder's state and the
// handlers write the processor's properties. Replacing the file and the
// record and play commands take the signal-context lock.
#include <string>

#include "app/ContraptionForm.h"

class KWNumberEdit;
class SWSoundOut;
class TComboBox;
class TLabel;
class TPanel;
class TSpeedButton;
class TTimer;
class TTrackBar;

class TSoundOutForm : public TContraptionForm {
public:
    TSoundOutForm(TComponent* owner, SWContraption* contraption);

    TLabel* Label1;
    TPanel* FileNamePanel;
    TSpeedButton* OpenButton;
    TTrackBar* TrackBar1;
    TLabel* DurationLabel;
    TLabel* Label2;
    TComboBox* RecModeComboBox;
    TLabel* Label3;
    TComboBox* PunchModeComboBox;
    KWNumberEdit* RecDurationNumberEdit;
    TLabel* SecsLabel;
    TSpeedButton* RecordStopButton;
    TSpeedButton* PlayStopButton;
    TTimer* Timer1;

    // The pictures the buttons show.
    const std::string& PlayGlyph() const { return playGlyph_; }
    const std::string& RecordGlyph() const { return recordGlyph_; }
    bool RecordPaused() const { return recordPaused_; }

    void FormShow();
    void OpenButtonClick();
    void RecordStopButtonClick();
    void PlayStopButtonClick();
    void Timer1Timer();
    void RecModeComboBoxChange();
    void PunchModeComboBoxChange();
    void RecDurationNumberEditChange(double seconds);

protected:
    void AfterRefresh() override;

private:
    void SetPlayGlyph(const char* name);
    void SetRecordGlyph(const char* name);
    void ShowFileTimes();
    void EnableDuration();
    SWSoundOut* processor_;
    bool recordPaused_ = false;
    std::string playGlyph_, recordGlyph_;
};

// The maker of "SoundOut" (SWPortMaker<SWSoundOutPort, TSoundOutForm>).
class SWContraptionMaker;
SWContraptionMaker& SoundOutMaker();
