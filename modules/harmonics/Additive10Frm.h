#pragma once
// The additive synthesiser's editor: the fundamental as a number and a slider,
// the gain, ten harmonic amplitudes and one period of the resulting waveform.
#include <array>
#include <memory>
#include <vector>

#include "app/ContraptionForm.h"

class KWDWSlider;
class SWAdditive10;
class TBitmap;
class TEdit;
class TGroupBox;
class TLabel;
class TPaintBox;
class TPanel;

class TAdditive10Form : public TContraptionForm {
public:
    TAdditive10Form(TComponent* owner, SWContraption* contraption);
    ~TAdditive10Form() override;

    TLabel* Label1;  // "Frequency"
    TEdit* FrequencyEdit;
    KWDWSlider* FrequencySlider;
    TLabel* Label13;  // "Gain"
    KWDWSlider* GainSlider;
    TGroupBox* GroupBox1;  // "Harmonic Amplitudes"
    std::array<KWDWSlider*, 10> AmpSliders;
    std::array<TLabel*, 10> HarmonicLabels;  // "f1" .. "f10"
    TLabel* Label12;  // "Waveform"
    TPanel* WaveformPanel;
    TPaintBox* WaveformPaintBox;

    // The drawn period, as shown.
    TBitmap& WaveformBitmap() { return *bitmap_; }

private:
    void FormCreate();
    // Group 1: the edit shows the frequency the slider (or a refresh) set.
    void FrequencyChanged();
    void FrequencyEditChange();
    // Group 2: one period of the sum of the partials, scaled by its positive peak.
    void DrawWaveform();
    void WaveformPaintBoxPaint();

    SWAdditive10* processor_;
    std::vector<float> buffer_;
    std::unique_ptr<TBitmap> bitmap_;
    bool showingFrequency_ = false;  // the edit's text comes from the property, not the user
};
