#pragma once
// The wave shaper's editor: the input and output gains, the harmonic weights drawn as bars
// (a plain drag sets the weight where it started; Ctrl draws the odd weights, Shift the even
// ones, both together all of them, along the line the mouse travels) and a view of the
// shaping function.
#include <memory>

#include "app/ContraptionForm.h"
#include "modules/shaper/SWShaper.h"

class KWDWSlider;
class TBitmap;
class TLabel;
class TPaintBox;
class TPanel;
class TTimer;

class TShaperForm : public TContraptionForm {
public:
    static constexpr int kBars = SWShaper::kWeights;
    static constexpr int kPreviewPoints = 127;

    TShaperForm(TComponent* owner, SWContraption* contraption);
    ~TShaperForm() override;

    // Where a point of the harmonic view falls: the weight's index and the value its height
    // stands for, as the edit mode limits them.
    struct Hit {
        int index;
        float value;
    };
    Hit HitTest(int x, int y) const;
    // 0 when no drag is under way and the cursor is away from the harmonic view; else by the
    // keys held: 1 one weight, 2 the odd ones (Ctrl), 3 the even ones (Shift), 4 all (both).
    int GetEditMode() const;
    int EditMode() const { return editMode_; }
    int Baseline() const { return baseline_; }
    int LeftMargin() const { return leftMargin_; }
    // The bar's x and the height a value has in the harmonic view.
    int BarX(int index) const;
    int ValueY(double value) const;
    // The function view's curve, 0 .. 1 (scaled to its own peak).
    const float* Preview() const { return preview_; }
    TBitmap& HarmonicsBitmap() { return *harmonics_; }
    TBitmap& FunctionBitmap() { return *function_; }

    TLabel* Label4;  // "Input Gain:"
    KWDWSlider* InGainSlider;
    TLabel* Label5;  // "Output Gain:"
    KWDWSlider* OutGainSlider;
    TLabel* Label2;  // "Harmonic weightings"
    TLabel* Label3;  // "Shaping function"
    TPanel* Panel1;
    TPaintBox* HarmonicsPaintBox;
    TPanel* Panel2;
    TPaintBox* FunctionPaintBox;
    TTimer* EditModeTimer;

private:
    void FormCreate();
    void HarmonicsPaintBoxMouseDown(TMouseButton button, int x, int y);
    void HarmonicsPaintBoxMouseMove(int x, int y);
    void EditModeTimerTimer();
    void WeightsChanged();
    void EditAt(int x, int y);
    void DrawHarmonics();
    void DrawFunction();
    void RepaintViews();
    // The cursor in the harmonic view's coordinates.
    TPoint CursorInView() const;

    SWShaper* processor_;
    std::unique_ptr<TBitmap> harmonics_;
    std::unique_ptr<TBitmap> function_;
    float preview_[kPreviewPoints] = {};
    bool dragging_ = false;
    int anchor_ = 0;
    int columnWidth_ = 0;
    int halfColumn_ = 0;
    int baseline_ = 0;
    int leftMargin_ = 0;
    int editMode_ = 0;
};
