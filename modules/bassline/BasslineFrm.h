#pragma once
// The bass line's editor ("kw303"): the waveform, nine knobs, the 16-step grid
// of gates, accents, ties and notes, with rotation, transposition and
// randomising. Its own handlers leave the current preset as it is.
#include <array>
#include <cstdint>

#include "app/ContraptionForm.h"

class KWDWKnob;
class MGIntProperty;
struct MGNoise;
class SWBassline;
class TButton;
class TCheckBox;
class TDrawGrid;
class TPaintBox;
class TPopupMenu;
class TSpeedButton;

class TBasslineForm : public TContraptionForm {
public:
    TBasslineForm(TComponent* owner, SWContraption* contraption);

    // The noise every bass-line editor draws its random patterns from.
    static MGNoise& RandomSource();

    TCheckBox* MuteCheckBox;
    TSpeedButton* SawSpeedButton;
    TSpeedButton* SquareSpeedButton;
    // Volume, Cutoff, Resonance, EnvMod, Accent, Decay, Overdrive, LFORate, LFODepth.
    KWDWKnob* VolumeKnob;
    KWDWKnob* CutoffKnob;
    KWDWKnob* ResonanceKnob;
    KWDWKnob* EnvModKnob;
    KWDWKnob* AccentKnob;
    KWDWKnob* DecayKnob;
    KWDWKnob* OverdriveKnob;
    KWDWKnob* LFORateKnob;
    KWDWKnob* LFODepthKnob;
    TPaintBox* GridTagLines;
    TDrawGrid* SequenceDrawGrid;
    TButton* ReframeLeftButton;
    TButton* ReframeRightButton;
    TButton* TransposeButton;
    TPopupMenu* TransposePopup;
    TButton* RandomizeNotesButton;

    // Grid rows.
    static constexpr int kGatesRow = 0;
    static constexpr int kAccentsRow = 1;
    static constexpr int kTiesRow = 2;
    static constexpr int kNotesRow = 3;

protected:
    void AfterRefresh() override;

private:
    MGIntProperty& MaskOfRow(int row);
    int NoteOfStep(int step) const;
    void SetNoteOfStep(int step, int key);
    void FormCreate();
    void DrawTagLines();
    void SequenceDrawGridDrawCell(int col, int row, const TRect& rect);
    void SequenceDrawGridMouseDown(int x, int y);
    void SequenceDrawGridMouseUp(int x, int y);
    void SequenceDrawGridKeyDown(std::uint16_t& key);
    void ToggleStep(int col, int row);
    void Reframe(bool earlier);
    void TransposeButtonMouseDown();
    void N11Click(int amount);
    void RandomizeNotesButtonClick();

    SWBassline* processor_;
};
