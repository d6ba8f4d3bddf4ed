#pragma once
// The bubble blower's editor: the wave file with its open button, a column of range sliders
// for the grain ranges, sliders for the density and the quantize amount, the most grains at a
// time and the quantize grid.
#include "app/ContraptionForm.h"

class KWDWSlider;
class KWNumberEdit;
class KWRangeSlider;
class SWBubbleBlower;
class TComboBox;
class TLabel;
class TPanel;
class TToolbarButton;

class TBubbleBlowerForm : public TContraptionForm {
public:
    TBubbleBlowerForm(TComponent* owner, SWContraption* contraption);

    TLabel* Label8;  // "File:"
    TPanel* FileNamePanel;
    TToolbarButton* OpenButton;
    KWRangeSlider* AmpSlider;
    TLabel* Label2;  // "Amp"
    KWRangeSlider* PanSlider;
    TLabel* Label3;  // "Pan"
    KWRangeSlider* DelaySlider;
    TLabel* InskipLabel;  // "Inskip"
    KWRangeSlider* PitchSlider;
    TLabel* Label4;  // "Trans"
    KWDWSlider* DensitySlider;
    TLabel* Label5;  // "Density"
    KWDWSlider* QuantSlider;
    TLabel* Label13;  // "Quant"
    KWRangeSlider* GDurSlider;
    TLabel* Label6;  // "GDur"
    KWRangeSlider* TrapFactSlider;
    TLabel* Label7;  // "Shape"
    KWRangeSlider* SkewSlider;
    TLabel* Label9;   // "Skew"
    TLabel* Label12;  // "Max Grains:"
    KWNumberEdit* MaxGrainsNumberEdit;
    TComboBox* QuantComboBox;

protected:
    // Shows the file, marked " !" when it cannot be found.
    void AfterRefresh() override;

private:
    void FormCreate();
    // Asks for a wave file and hands it to the processor, which loads it at its next block.
    void OpenButtonClick();
    // The user picked a grid: its clock ticks are written. Neither this nor the file is
    // taken as leaving the preset.
    void QuantComboBoxChange();
    // Shows "QuantizeClocks": the item of those ticks; any other value leaves the selection.
    void QuantizeClocksChanged(int propertyIndex);
    void ShowFile(const std::string& stored);

    SWBubbleBlower* processor_;
};
