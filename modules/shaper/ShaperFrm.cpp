/*
 * Lets the user draw the shaper's weights with the mouse and shows the resulting curve. Mouse
 * events settle the edit mode first, then HitTest turns the position into a bar and a value under
 * that mode's limits, and EditAt writes the weights to the processor. Both views are drawn into
 * bitmaps that the paint handlers merely copy, so a change shows only after a redraw of the bitmap
 * and a repaint. The mode, the drag flag and the anchor bar are shared by editing and drawing.
 */
#include "modules/shaper/ShaperFrm.h"

#include <cmath>
#include <cstdio>
#include <string>

#include "controls/KWDWSlider.h"
#include "core/patch/SWContraption.h"
#include "modules/common/EditorParts.h"
#include "platform/forms/Graphics.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/WindowHooks.h"

namespace {

constexpr TColor kLightRed = RGB(255, 215, 215);
constexpr TColor kLightBlue = RGB(215, 215, 255);

}  // namespace

// The cast is unchecked, so the contraption must be one whose processor is an SWShaper, as
// ShaperMaker pairs them.
TShaperForm::TShaperForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption), processor_(static_cast<SWShaper*>(contraption->GetProcessor())) {
    using editorparts::AddSlider;
    SetName("ShaperForm");
    SetClientWidth(280);
    SetClientHeight(231);
    HeaderControlsPanel->SetLeft(224);

    Label4 = editorparts::AddLabel(*this, "Label4", "Input Gain:", 5, 25);
    InGainSlider = AddSlider(*this, "InGainSlider", Bounds(70, 23, 202, 20), 0.0, 1.0);
    InGainSlider->SetFrequency(1.0);
    Label5 = editorparts::AddLabel(*this, "Label5", "Output Gain:", 5, 51);
    OutGainSlider = AddSlider(*this, "OutGainSlider", Bounds(70, 49, 202, 20), 0.0, 1.0);
    OutGainSlider->SetFrequency(1.0);
    Label2 = editorparts::AddLabel(*this, "Label2", "Harmonic weightings", 6, 78);
    Label3 = editorparts::AddLabel(*this, "Label3", "Shaping function", 144, 78);

    Panel1 = editorparts::AddSunkenPanel(*this, "Panel1", 5, 94, 129, 129);
    Panel1->SetColor(clWindow);
    HarmonicsPaintBox = editorparts::Add<TPaintBox>(*this, Panel1, "HarmonicsPaintBox", 1, 1, 127, 127);
    HarmonicsPaintBox->SetAlign(alClient);
    HarmonicsPaintBox->OnMouseDown = [this](TObject*, TMouseButton b, TShiftState, int x, int y) {
        HarmonicsPaintBoxMouseDown(b, x, y);
    };
    HarmonicsPaintBox->OnMouseMove = [this](TObject*, TShiftState, int x, int y) { HarmonicsPaintBoxMouseMove(x, y); };
    HarmonicsPaintBox->OnMouseUp = [this](TObject*, TMouseButton b, TShiftState, int, int) {
        // Only the left button ends a drag, as only the left button starts one.
        if (b == mbLeft) dragging_ = false;
    };
    HarmonicsPaintBox->OnPaint = [this](TObject*) { HarmonicsPaintBox->Canvas().Draw(0, 0, *harmonics_); };

    Panel2 = editorparts::AddSunkenPanel(*this, "Panel2", 143, 94, 129, 129);
    Panel2->SetColor(clBlack);
    FunctionPaintBox = editorparts::Add<TPaintBox>(*this, Panel2, "FunctionPaintBox", 1, 1, 127, 127);
    FunctionPaintBox->SetAlign(alClient);
    FunctionPaintBox->OnPaint = [this](TObject*) { FunctionPaintBox->Canvas().Draw(0, 0, *function_); };

    EditModeTimer = editorparts::AddTimer(*this, "EditModeTimer", 50);
    EditModeTimer->OnTimer = [this](TObject*) { EditModeTimerTimer(); };

    const int width = HarmonicsPaintBox->Width();
    // A view 127 pixels wide gives columns of 4, a half column of 2 and a left margin of (127 -
    // 112) / 2 = 7, so bar 0 is centred at x = 9 and bar 27 at 117. The minimum of 1 keeps HitTest
    // from dividing by zero.
    columnWidth_ = width / 30 > 0 ? width / 30 : 1;
    halfColumn_ = columnWidth_ / 2;
    leftMargin_ = (width - kBars * columnWidth_) / 2;
    BindSlider(InGainSlider, "InputGain", 0);
    BindSlider(OutGainSlider, "OutputGain", 0);
    char name[32];
    // The weights are bound under the same number, 1, as the handler that redraws both views. The
    // gains use 0, since neither drawing depends on them.
    for (int i = 0; i < kBars; ++i) {
        std::snprintf(name, sizeof name, "Weight_%d", i);
        BindNull(name, 1);
    }
    AddGroupHandler([this](TContraptionForm*) { WeightsChanged(); }, 1);
    // This has to follow the column layout, which the drawing uses, and to precede the first
    // paint, since the paint handlers dereference the bitmaps.
    FormCreate();
}

// Defined here because the header only forward-declares TBitmap, and unique_ptr needs the complete
// type to delete it.
TShaperForm::~TShaperForm() = default;

void TShaperForm::FormCreate() {
    // Leaves room under the bars for the index label.
    baseline_ = HarmonicsPaintBox->Height() - HarmonicsPaintBox->Canvas().TextHeight("99") - 2;
    harmonics_ = std::make_unique<TBitmap>(HarmonicsPaintBox->Width(), HarmonicsPaintBox->Height());
    DrawHarmonics();
    function_ = std::make_unique<TBitmap>(FunctionPaintBox->Width(), FunctionPaintBox->Height());
    DrawFunction();
}

int TShaperForm::BarX(int index) const { return index * columnWidth_ + leftMargin_ + halfColumn_; }

// The left margin serves as the top margin too: value 0 lies on the baseline and 1 at y =
// leftMargin_. With a baseline of 112 and a margin of 7, 0.25 comes to 85.75 before CanvasPixel.
int TShaperForm::ValueY(double value) const {
    return editorparts::CanvasPixel(baseline_ - (baseline_ - leftMargin_) * value, HarmonicsPaintBox->Height());
}

// Positions outside the bars are pulled to the nearest allowed one, so the index can be used on
// the weights unchecked. Ctrl mode starts at 1 and Shift mode ends at 26, so that the end bars
// have the parity being drawn.
TShaperForm::Hit TShaperForm::HitTest(int x, int y) const {
    int index = (x - leftMargin_) / columnWidth_;
    const int low = editMode_ == 2 ? 1 : 0;
    const int high = editMode_ == 3 ? kBars - 2 : kBars - 1;
    if (index < low) index = low;
    if (index > high) index = high;
    float value = static_cast<float>(baseline_ - y) / static_cast<float>(baseline_ - leftMargin_);
    // If the baseline and the top margin coincide, the division can give 0 / 0, which counts as 0.
    if (std::isnan(value) || value < 0.0f) value = 0.0f;
    if (value > 1.0f) value = 1.0f;
    return {index, value};
}

TPoint TShaperForm::CursorInView() const { return HarmonicsPaintBox->ScreenToClient(plat::CursorPos()); }

int TShaperForm::GetEditMode() const {
    // A drag keeps its mode when the cursor leaves the view, so that drawing can go on outside it.
    if (!dragging_) {
        const TPoint p = CursorInView();
        if (p.x < 0 || p.y < 0 || p.x >= HarmonicsPaintBox->Width() || p.y >= HarmonicsPaintBox->Height()) return 0;
    }
    const bool shift = plat::IsKeyDown(VK_SHIFT), ctrl = plat::IsKeyDown(VK_CONTROL);
    return shift && ctrl ? 4 : shift ? 3 : ctrl ? 2 : 1;
}

void TShaperForm::HarmonicsPaintBoxMouseDown(TMouseButton button, int x, int y) {
    if (button != mbLeft) return;
    // The mode must be set before HitTest, which limits the index by it.
    editMode_ = GetEditMode();
    dragging_ = true;
    anchor_ = HitTest(x, y).index;
    EditAt(x, y);
}

void TShaperForm::HarmonicsPaintBoxMouseMove(int x, int y) {
    editMode_ = GetEditMode();
    EditModeTimer->SetEnabled(true);
    if (dragging_) {
        EditAt(x, y);
    } else {
        DrawHarmonics();
        HarmonicsPaintBox->Repaint();
    }
}

// Pressing or releasing Shift or Ctrl over the view changes the guides without a mouse move.
void TShaperForm::EditModeTimerTimer() {
    const int m = GetEditMode();
    if (m != editMode_) {
        editMode_ = m;
        DrawHarmonics();
        HarmonicsPaintBox->Repaint();
    }
    // Once the cursor has left and no drag is under way, polling stops until the next mouse move;
    // the redraw above has by then removed the guides.
    if (m == 0) EditModeTimer->SetEnabled(false);
}

void TShaperForm::WeightsChanged() {
    DrawHarmonics();
    DrawFunction();
    RepaintViews();
}

void TShaperForm::RepaintViews() {
    HarmonicsPaintBox->Repaint();
    FunctionPaintBox->Repaint();
}

// The weights of one edit are written under the signal-context lock, so the processor takes
// them all with one rebuild.
void TShaperForm::EditAt(int x, int y) {
    // The anchor is the bar the last stroke ended on. A plain drag keeps it and follows only the
    // height; the other modes move it to each bar they write.
    const Hit hit = HitTest(x, y);
    const int h = hit.index;
    double v = hit.value;
    const int d = anchor_ - h;
    MGDoubleProperty* w = processor_->weight;
    editorparts::UnderSignalLock(*processor_, [&] {
        if (editMode_ == 1) {
            w[anchor_].SetValue(v);
        } else if (editMode_ >= 2) {
            const int stride = editMode_ == 4 ? 1 : 2;
            // On a bar of the wrong parity nothing is written and the anchor stays, so the next
            // matching bar is joined to it across the gap.
            const bool skip = (editMode_ == 2 && h % 2 == 0) || (editMode_ == 3 && h % 2 == 1);
            if (!skip) {
                if (std::abs(d) <= 1) {
                    w[h].SetValue(v);
                } else if (d < -1) {
                    // The line runs back from the hit towards the anchor, whose own weight is left
                    // alone. From bar 4 at 0.2 to bar 8 at 0.6, s is -0.1: with both keys, bars 8,
                    // 7, 6 and 5 get 0.6, 0.5, 0.4 and 0.3; with Shift, bars 8 and 6 get 0.6 and
                    // 0.4.
                    const double s = (w[anchor_].GetValue() - v) / (h - anchor_);
                    for (int i = h; i > anchor_; i -= stride, v += stride * s) w[i].SetValue(v);
                } else {
                    const double s = (w[anchor_].GetValue() - v) / d;
                    for (int i = h; i < anchor_; i += stride, v += stride * s) w[i].SetValue(v);
                }
                anchor_ = h;
            }
        }
    });
    ClearCurrentPreset();
    DrawHarmonics();
    DrawFunction();
    RepaintViews();
}

void TShaperForm::DrawHarmonics() {
    TCanvas& c = harmonics_->Canvas();
    c.Brush().SetColor(clWindow);
    c.FillRect(HarmonicsPaintBox->ClientRect());
    c.Pen().SetWidth(2 * halfColumn_);

    const TPoint cursor = CursorInView();
    const Hit hit = HitTest(cursor.x, cursor.y);
    const bool inBars = cursor.y > 0 && cursor.y <= baseline_ && cursor.x >= leftMargin_ &&
                        cursor.x < leftMargin_ + kBars * columnWidth_;
    // While dragging, the label and guide stay with the anchor, the bar last written, even if the
    // cursor is elsewhere.
    const int shown = dragging_ ? anchor_ : inBars ? hit.index : -1;
    auto guide = [&](int index) {
        c.Pen().SetColor(index % 2 ? kLightRed : kLightBlue);
        c.MoveTo(BarX(index), baseline_);
        c.LineTo(BarX(index), leftMargin_);
    };
    if (editMode_ == 1) {
        if (shown >= 0) guide(shown);
    } else {
        if (editMode_ == 3 || editMode_ == 4)
            for (int i = 0; i < kBars; i += 2) guide(i);
        if (editMode_ == 2 || editMode_ == 4)
            for (int i = 1; i < kBars; i += 2) guide(i);
    }
    if (shown >= 0) {
        const std::string label = std::to_string(shown);
        c.Font().Assign(HarmonicsPaintBox->Font());
        c.Brush().SetStyle(bsClear);
        c.TextOut(BarX(shown) - c.TextWidth(label) / 2, baseline_ + 1, label);
        c.Brush().SetStyle(bsSolid);
    }

    // Bars are half as wide as the guides and drawn after them, so a guide remains visible on both
    // sides.
    c.Pen().SetWidth(halfColumn_);
    for (int i = 0; i < kBars; i += 2) {
        // Taking bars in pairs relies on kBars being even; an odd count would read past the last
        // weight.
        for (int k : {i, i + 1}) {
            const int top = ValueY(processor_->weight[k].GetValue());
            if (top == baseline_) continue;
            c.Pen().SetColor(k % 2 ? clRed : clBlue);
            c.MoveTo(BarX(k), baseline_);
            c.LineTo(BarX(k), top);
        }
    }
    c.Pen().SetWidth(1);
    c.Pen().SetColor(clWindowText);
    c.MoveTo(leftMargin_, baseline_);
    c.LineTo(leftMargin_ + kBars * columnWidth_, baseline_);
}

void TShaperForm::DrawFunction() {
    double weights[kBars];
    processor_->GetWeights(weights);
    float peak = 0.0f;
    for (int i = 0; i < kPreviewPoints; ++i) {
        // The 127 points run from -1 to 1, with point 63 exactly at 0.
        const float x = static_cast<float>(i - 63) / 63.0f;
        preview_[i] = SWShaper::Curve(weights, x);
        peak = std::fmax(peak, std::fabs(preview_[i]));
    }
    // With all weights at 0 there is no peak to divide by, and the preview is a flat line at 0.5.
    const float g = peak == 0.0f ? 1.0f : 1.0f / peak;
    for (float& p : preview_) p = (p * g + 1.0f) * 0.5f;

    TCanvas& c = function_->Canvas();
    const int w = FunctionPaintBox->Width(), h = FunctionPaintBox->Height();
    c.Brush().SetColor(clBlack);
    c.FillRect({0, 0, w, h});
    c.Pen().SetColor(clTeal);
    c.Pen().SetWidth(1);
    c.Pen().SetStyle(psDot);
    c.MoveTo(0, h / 2);
    c.LineTo(w, h / 2);
    c.MoveTo(w / 2, 0);
    c.LineTo(w / 2, h);
    c.Pen().SetWidth(2);
    c.Pen().SetStyle(psSolid);
    auto y = [h](float p) { return editorparts::CanvasPixel((h - 8) * p + 4, h); };
    c.MoveTo(0, y(preview_[0]));
    // x - 4 stays below w - 8, so the index stays below 127: at a width of 127 the last column,
    // 122, takes point 125, and the closing line takes point 126.
    for (int x = 4; x <= w - 5; ++x)
        c.LineTo(x, y(preview_[static_cast<int>(static_cast<float>(x - 4) / static_cast<float>(w - 8) * 127)]));
    c.LineTo(w, y(preview_[kPreviewPoints - 1]));
}
