#pragma once
// Export as Wave: the dialog asks what to export (a clock-synchronised
// pattern, a timed segment, or SoundIn's file run through the patch), the
// pre-roll and the length (in bars for a pattern, else in seconds) and the
// file, then renders the patch offline into it (SWExportRenderer) with the
// progress window up. An export refused before anything is rendered (too
// little room, too long for a wave file, a file that may not be written)
// shows the dialog again with its settings; every refusal or failure box names
// the file.
#include <cstdint>
#include <string>

#include "platform/forms/Forms.h"

class KWNumberEdit;
class TButton;
class TLabel;
class TRadioButton;

class TExportAsWaveForm : public TForm {
public:
    explicit TExportAsWaveForm(TComponent* owner);
    ~TExportAsWaveForm() override;

    TLabel* Label5;
    TRadioButton* PatternRadioButton;
    TRadioButton* TimedSegmentRadioButton;
    TRadioButton* InputFileRadioButton;
    TLabel* SoundInDurationLabel;
    TLabel* PreRollLabel;
    KWNumberEdit* PreRollNumberEdit;
    TLabel* PreRollUnitsLabel;
    TLabel* RecordLabel;
    KWNumberEdit* RecordNumberEdit;
    TLabel* RecordUnitsLabel;
    TButton* ExportButton;
    TButton* CancelButton;
    TButton* HelpButton;

    void FormShow();
    void PatternRadioButtonClick();
    void ExportButtonClick();
    void HelpButtonClick();

    bool UnitIsBars() const { return bars_; }

    // Frames for a length in the dialog's units: bars at samplesPerTick
    // (96 ticks a bar), else seconds at 44100 Hz; truncated.
    static std::int64_t FramesFor(double value, bool bars, double samplesPerTick);

private:
    bool bars_ = true;
};

extern TExportAsWaveForm* ExportAsWaveForm;
