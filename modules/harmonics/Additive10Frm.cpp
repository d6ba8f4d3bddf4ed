/*
 * Builds the additive synthesiser's editor and keeps its controls, the processor's properties and
 * a waveform picture in step. The constructor makes the controls, then the buffer and bitmap, and
 * last binds the sliders to named properties in groups. Group 1 rewrites the frequency text and
 * group 2 redraws the waveform into the bitmap, which painting merely copies. Typed text goes the
 * other way, from the edit through a range check to the slider and the property.
 */
#include "modules/harmonics/Additive10Frm.h"

#include <cmath>
#include <string>

#include "controls/KWDWSlider.h"
#include "core/patch/SWContraption.h"
#include "modules/harmonics/SWAdditive10.h"
#include "platform/forms/Exceptions.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/Labels.h"
#include "modules/common/EditorParts.h"
#include "platform/forms/NumText.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/StdCtrls.h"

using editorparts::Add;
using editorparts::AddFixedLabel;
using editorparts::AddLabel;
using editorparts::AddSlider;

TAdditive10Form::TAdditive10Form(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption), processor_(static_cast<SWAdditive10*>(contraption->GetProcessor())) {
    SetName("Additive10Form");
    SetClientWidth(462);
    SetClientHeight(173);

    Label1 = AddFixedLabel(*this, "Frequency", -9, 24, 73, taCenter);
    FrequencyEdit = Add<TEdit>(*this, "FrequencyEdit", 7, 39, 40, 21);
    FrequencyEdit->OnChange = [this](TObject*) { FrequencyEditChange(); };
    FrequencySlider = AddSlider(*this, this, "FrequencySlider", Bounds(7, 62, 40, 106), 0.0, 1.0, soVertical);
    Label13 = AddLabel(*this, "Gain", 53, 45);
    GainSlider = AddSlider(*this, this, "GainSlider", Bounds(54, 62, 20, 106), 0.0, 1.0, soVertical);

    GroupBox1 = Add<TGroupBox>(*this, "GroupBox1", 83, 24, 242, 145);
    GroupBox1->SetCaption("Harmonic Amplitudes");
    for (int k = 0; k < 10; ++k) {
        // Sliders and labels share a pitch of 22 pixels: slider 9 starts at 11 + 198 = 209 and
        // ends at 229, inside the 242 of the box.
        AmpSliders[size_t(k)] = AddSlider(*this, GroupBox1, "Amp" + std::to_string(k) + "Slider",
                                          Bounds(11 + 22 * k, 32, 20, 105), 0.0, 1.0, soVertical);
        AmpSliders[size_t(k)]->Tag = k;
        HarmonicLabels[size_t(k)] = AddFixedLabel(*this, "f" + std::to_string(k + 1), 11 + 22 * k, 16, 20, taLeftJustify);
        // The label is made on the form. Once the group box is its parent, its position counts
        // from the box as the slider's does, so the two line up.
        HarmonicLabels[size_t(k)]->SetParent(GroupBox1);
    }

    Label12 = AddLabel(*this, "Waveform", 334, 23);
    WaveformPanel = Add<TPanel>(*this, "WaveformPanel", 334, 39, 121, 129);
    WaveformPanel->SetColor(clBlack);
    WaveformPanel->SetParentColor(false);
    WaveformPanel->SetBevelInner(bvLowered);
    WaveformPanel->SetBevelOuter(bvLowered);
    // Inset by 2 on each side of the panel: 121 - 4 = 117 wide and 129 - 4 = 125 high.
    WaveformPaintBox = Add<TPaintBox>(*this, WaveformPanel, "WaveformPaintBox", 2, 2, 117, 125);
    WaveformPaintBox->SetAlign(alClient);
    WaveformPaintBox->OnPaint = [this](TObject*) { WaveformPaintBoxPaint(); };
    // The buffer and bitmap take their size from the paint box, so this follows its layout and
    // comes before DrawWaveform is registered as a handler.
    FormCreate();

    BindSlider(GainSlider, "Gain", 0);
    BindSlider(FrequencySlider, "Frequency", 1);
    AddGroupHandler([this](TContraptionForm*) { FrequencyChanged(); }, 1);
    // The names must match those SWAdditive10 registers. They count from 0 and the labels from 1,
    // so Amp_0 stands under f1.
    for (int k = 0; k < 10; ++k) BindSlider(AmpSliders[size_t(k)], "Amp_" + std::to_string(k), 2);
    AddGroupHandler([this](TContraptionForm*) { DrawWaveform(); }, 2);
}

TAdditive10Form::~TAdditive10Form() = default;

void TAdditive10Form::FormCreate() {
    const int w = WaveformPaintBox->Width(), h = WaveformPaintBox->Height();
    buffer_.assign(size_t(std::max(w, 0)), 0.0f);
    bitmap_ = std::make_unique<TBitmap>(w, h);
    bitmap_->Canvas().Brush().SetColor(clBlack);
    bitmap_->Canvas().Pen().SetColor(RGB(0, 128, 128));
}

void TAdditive10Form::FrequencyChanged() {
    showingFrequency_ = true;
    FrequencyEdit->SetText(plat::FloatToStr(processor_->frequency.GetValue(), 15));
    showingFrequency_ = false;
}

void TAdditive10Form::FrequencyEditChange() {
    // The text the editor shows is no user's edit: a refresh never writes back.
    if (showingFrequency_) return;
    const std::string text = FrequencyEdit->Text();
    if (text.empty()) return;
    // A throw leaves the lambda before any assignment, so text that is no number changes neither
    // slider nor property.
    plat::Guard([&] {
        const std::optional<double> value = plat::ParseDecimal(text);
        if (!value) throw EConvertError("'" + text + "' is not a valid floating point value");
        // A number outside the slider's range turns grey and is not written, so the last accepted
        // frequency stays in force while the user is still typing.
        if (*value < FrequencySlider->Min() || *value > FrequencySlider->Max()) {
            FrequencyEdit->Font().SetColor(clGrayText);
            return;
        }
        FrequencyEdit->Font().SetColor(clWindowText);
        FrequencySlider->SetValue(*value);
        processor_->frequency.SetValue(*value);
    });
}

// Works from the amplitude properties and leaves the gain out, so the picture shows the shape of
// the wave and not its level.
void TAdditive10Form::DrawWaveform() {
    const int w = static_cast<int>(buffer_.size());
    const int h = bitmap_->Height();
    constexpr double kTwoPi = 6.283185307179586;
    float peak = 0.0f;
    for (int j = 0; j < w; ++j) {
        double sum = 0.0;
        for (int k = 0; k < 10; ++k)
            sum += std::sin(double(j) / w * kTwoPi * (k + 1)) * processor_->amp[size_t(k)].GetValue();
        buffer_[size_t(j)] = static_cast<float>(sum);
        if (buffer_[size_t(j)] > peak) peak = buffer_[size_t(j)];
    }
    TCanvas& c = bitmap_->Canvas();
    c.FillRect({-1, -1, w + 1, h + 1});
    // With h = 125 the positive peak lands at 62.5 - 60.5 = 2, two pixels from the top. With all
    // amplitudes at zero the peak stays 0, and the fallback avoids a division by zero.
    const float scale = static_cast<float>((h * 0.5 - 2) / (peak > 0.0f ? peak : 10000.0));
    // Sample 0 is a sum of sin(0) terms, so the line starts at mid height.
    c.MoveTo(0, h / 2);
    for (int j = 0; j < w; ++j) c.LineTo(j, editorparts::CanvasPixel(h * 0.5 - buffer_[size_t(j)] * scale, h));
    WaveformPaintBox->Repaint();
}

void TAdditive10Form::WaveformPaintBoxPaint() { WaveformPaintBox->Canvas().Draw(0, 0, *bitmap_); }
