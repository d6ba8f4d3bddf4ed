/*
 * Builds the equaliser's editor in two passes: first the labels and knobs, row by row from the
 * high shelf down to the low shelf, then the bindings that tie each knob to a property by name.
 * The two middle bands have three knobs each, the shelves two.
 */
#include "modules/paraeq/ParaEQFrm.h"

#include "controls/KWDWKnob.h"
#include "modules/common/EditorParts.h"

namespace {

// Frequencies and bandwidths are given the logarithmic scale, so that equal turns make equal
// ratios, and gains the linear one.
KWDWKnob* Knob(TParaEQForm* f, const char* name, int left, int top, KWDWKnobScale scale) {
    KWDWKnob* k = editorparts::AddKnob(*f, name, left, top, 1.0);
    k->SetScale(scale);
    return k;
}

}  // namespace

TParaEQForm::TParaEQForm(TComponent* owner, SWContraption* contraption) : TContraptionForm(owner, contraption) {
    SetName("ParaEQForm");
    SetCaption("ParaEQ");
    SetClientWidth(182);
    SetClientHeight(183);

    // The header gives these pointers no initial value, so each control has to be created here
    // before anything uses it, the bindings below included.
    Label1 = editorparts::AddLabel(*this, "Label1", "Hi:", 3, 42);
    Label2 = editorparts::AddLabel(*this, "Label2", "Cf", 64, 21);
    Label2->SetAlignment(taRightJustify);
    hsCFKnob = Knob(this, "hsCFKnob", 87, 25, ksLogarithmic);
    // The "Gain" labels stand a pixel left of their places: their knobs
    // would cover their last letter.
    Label3 = editorparts::AddLabel(*this, "Label3", "Gain", 121, 21);
    hsGainKnob = Knob(this, "hsGainKnob", 145, 24, ksLinear);

    Label7 = editorparts::AddLabel(*this, "Label7", "Mid1:", 3, 79);
    Label4 = editorparts::AddLabel(*this, "Label4", "Cf", 22, 61);
    bp1CFKnob = Knob(this, "bp1CFKnob", 35, 65, ksLogarithmic);
    // Four pixels right of where laid out: at 64 its box covered the rim of the Cf knob.
    Label5 = editorparts::AddLabel(*this, "Label5", "Bw", 68, 60);
    bp1BWKnob = Knob(this, "bp1BWKnob", 85, 65, ksLogarithmic);
    Label6 = editorparts::AddLabel(*this, "Label6", "Gain", 121, 61);
    bp1GainKnob = Knob(this, "bp1GainKnob", 145, 65, ksLinear);

    // This row repeats Mid1's 41 pixels lower, apart from the gain knob, which is 40 lower and,
    // like its label, one pixel further right.
    Label14 = editorparts::AddLabel(*this, "Label14", "Mid2:", 3, 120);
    Label11 = editorparts::AddLabel(*this, "Label11", "Cf", 22, 102);
    bp2CFKnob = Knob(this, "bp2CFKnob", 35, 106, ksLogarithmic);
    Label12 = editorparts::AddLabel(*this, "Label12", "Bw", 68, 102);  // clear of the Cf knob, as above
    bp2BWKnob = Knob(this, "bp2BWKnob", 85, 106, ksLogarithmic);
    Label13 = editorparts::AddLabel(*this, "Label13", "Gain", 122, 102);
    bp2GainKnob = Knob(this, "bp2GainKnob", 146, 105, ksLinear);

    // A shelf has no bandwidth, so its Cf knob takes the place that the bandwidth knob has in the
    // middle rows.
    Label10 = editorparts::AddLabel(*this, "Label10", "Low:", 3, 161);
    Label8 = editorparts::AddLabel(*this, "Label8", "Cf", 64, 142);
    lsCFKnob = Knob(this, "lsCFKnob", 85, 146, ksLogarithmic);
    Label9 = editorparts::AddLabel(*this, "Label9", "Gain", 121, 142);
    lsGainKnob = Knob(this, "lsGainKnob", 145, 146, ksLinear);

    // The names must match those in the processor's property table; the 0 puts the knobs in no
    // change group.
    BindKnob(hsCFKnob, "HSCutoffFrequency", 0);
    BindKnob(hsGainKnob, "HSGain", 0);
    BindKnob(bp1CFKnob, "BP1CenterFrequency", 0);
    BindKnob(bp1BWKnob, "BP1Bandwidth", 0);
    BindKnob(bp1GainKnob, "BP1Gain", 0);
    BindKnob(bp2CFKnob, "BP2CenterFrequency", 0);
    BindKnob(bp2BWKnob, "BP2Bandwidth", 0);
    BindKnob(bp2GainKnob, "BP2Gain", 0);
    BindKnob(lsCFKnob, "LSCutoffFrequency", 0);
    BindKnob(lsGainKnob, "LSGain", 0);
}
