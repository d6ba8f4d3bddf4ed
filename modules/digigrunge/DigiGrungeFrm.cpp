/*
 * Lays out three labelled sliders and then ties each to a processor property by name. From then on
 * the bindings carry the values, so the form has no handlers of its own.
 */
#include "modules/digigrunge/DigiGrungeFrm.h"

#include "controls/KWDWSlider.h"
#include "modules/common/EditorParts.h"

namespace {

// The binding sets the range from the property.
KWDWSlider* Slider(TContraptionForm& editor, int top, double min, double max, double value) {
    KWDWSlider* s = editorparts::AddSlider(editor, "", Bounds(68, top, 140, 20), min, max);
    s->SetValue(value);
    return s;
}

}  // namespace

TDigiGrunge::TDigiGrunge(TComponent* owner, SWContraption* contraption) : TContraptionForm(owner, contraption) {
    SetClientWidth(213);
    SetClientHeight(103);
    Label2 = editorparts::AddLabel(*this, "Input Gain:", 5, 25);
    InputGainSlider = Slider(*this, 23, 0.0, 2.0, 1.0);
    AmpQuant = editorparts::AddLabel(*this, "Bit Depth:", 5, 53);
    // The 0 to 1 range is only a placeholder: the property runs from 1 to 24, and the binding
    // below brings that in.
    BitDepthSlider = Slider(*this, 50, 0.0, 1.0, 0.0);
    Label1 = editorparts::AddLabel(*this, "Decimation:", 5, 79);
    DecimationSlider = Slider(*this, 77, 1.0, 100.0, 1.0);
    // On a logarithmic scale from 1 to 100 the middle is 10.
    DecimationSlider->SetScale(scLogarithmic);

    BindSlider(InputGainSlider, "InputGain", 0);
    BindSlider(BitDepthSlider, "BitDepth", 0);
    BindSlider(DecimationSlider, "Decimation", 0);
}
