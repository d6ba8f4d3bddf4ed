/*
 * Lays out the delay-line granulator's editor and connects it to its processor. The columns run
 * from left to right, with the row of small controls below them. Sliders, number edit and check
 * box are bound to properties by name, while the quantize grid goes through two methods that
 * translate between combo box items and clock ticks. The constructor adds the controls, binds them
 * and then calls DoCreate, whose OnCreate handler adds the centre ticks.
 */
#include "modules/granulators/DLGranulatorFrm.h"

#include "controls/KWDWSlider.h"
#include "controls/KWNumberEdit.h"
#include "controls/KWRangeSlider.h"
#include "core/patch/SWContraption.h"
#include "modules/common/EditorParts.h"
#include "modules/granulators/GrainEditorParts.h"
#include "modules/granulators/SWDLGranulator.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ComboBox.h"

namespace {
// The columns hang below their captions; the row of the small controls below the columns.
constexpr int kColumnTop = 35;
// With the column height of 111 this gives 35 + 111 + 6 = 152, and the form's client height
// becomes 177. A change of column height moves both along.
constexpr int kRowTop = kColumnTop + grainform::kColumnHeight + 6;
}  // namespace

// The processor is cast without a check, so the contraption must hold an SWDLGranulator, the type
// that DLGranulatorMaker pairs with this form.
TDLGranulatorForm::TDLGranulatorForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption), processor_(static_cast<SWDLGranulator*>(contraption->GetProcessor())) {
    using namespace editorparts;
    using namespace grainform;
    SetName("DLGranulatorForm");
    SetCaption("Delay Line Granulator");
    SetClientWidth(482);
    SetClientHeight(kRowTop + 25);

    const int top = kColumnTop;
    AmpSlider = AddRangeColumn(*this, "AmpSlider", 5, top, 35, 0.0, 1.0, AmpLabel, "AmpLabel", "Amp");
    PanSlider = AddRangeColumn(*this, "PanSlider", 43, top, 35, 0.0, 1.0, PanLabel, "PanLabel", "Pan");
    DelaySlider = AddRangeColumn(*this, "DelaySlider", 81, top, 35, 0.0, 9500.0, DelayLabel, "DelayLabel", "Delay");
    PitchSlider = AddRangeColumn(*this, "PitchSlider", 119, top, 45, 0.25, 4.0, PitchLabel, "PitchLabel", "Trans");
    // Repeats the bounds given above and adds the octave scale and the tick settings that both
    // granulator editors share.
    SetUpPitchSlider(*PitchSlider);
    IOTSlider = AddRangeColumn(*this, "IOTSlider", 164, top, 35, 2.0, 2000.0, IOTLabel, "IOTLabel", "IOT");
    // The lower bound of 2 matters here: a logarithmic scale needs a minimum above zero. The same
    // holds for the 5 of the grain duration.
    IOTSlider->SetScale(rscLogarithmic);
    QuantSlider = AddSliderColumn(*this, "QuantSlider", 204, top, 35, 0.0, 1.0, QuantLabel, "QuantLabel", "Quant");
    GDurSlider = AddRangeColumn(*this, "GDurSlider", 243, top, 35, 5.0, 500.0, GDurLabel, "GDurLabel", "GDur");
    GDurSlider->SetScale(rscLogarithmic);
    TrapFactSlider =
        AddRangeColumn(*this, "TrapFactSlider", 281, top, 35, 0.0, 0.9, TrapFactLabel, "TrapFactLabel", "Shape");
    SkewSlider = AddRangeColumn(*this, "SkewSlider", 319, top, 45, 0.05, 0.95, SkewLabel, "SkewLabel", "Skew");
    SetUpSkewSlider(*SkewSlider);
    FeedbackSlider =
        AddSliderColumn(*this, "FeedbackSlider", 367, top, 35, 0.0, 0.9, FeedbackLabel, "FeedbackLabel", "Feed");
    MixSlider = AddSliderColumn(*this, "MixSlider", 405, top, 35, 0.0, 1.0, MixLabel, "MixLabel", "Mix");
    InputGainSlider =
        AddSliderColumn(*this, "InputGainSlider", 443, top, 35, 0.0, 1.5, InputGainLabel, "InputGainLabel", "InGain");

    // The box is 17 pixels high and the edit beside it 21, so two pixels down centres it in the
    // row.
    FreezeCheckBox = Add<TCheckBox>(*this, "FreezeCheckBox", 5, kRowTop + 2, 60, 17);
    FreezeCheckBox->SetCaption("Freeze");
    AddGrainRow(*this, kRowTop, MaxGrainsLabel, "MaxGrainsLabel", MaxGrainsNumberEdit, QuantComboBox);
    QuantComboBox->OnChange = [this](TObject*) { QuantComboBoxChange(); };

    // Bindings go by property name, so their order need not follow the layout, but a renamed
    // property must be renamed here too.
    BindRangeSlider(DelaySlider, "DelayTime", 0);
    BindRangeSlider(AmpSlider, "Amplitude", 0);
    BindRangeSlider(PanSlider, "Panning", 0);
    BindRangeSlider(PitchSlider, "PitchScaler", 0);
    BindRangeSlider(IOTSlider, "InteronsetTime", 0);
    BindRangeSlider(GDurSlider, "GrainDuration", 0);
    BindRangeSlider(TrapFactSlider, "AttDecRatio", 0);
    BindRangeSlider(SkewSlider, "GrainSkew", 0);
    BindSlider(FeedbackSlider, "Feedback", 0);
    BindCheckBox(FreezeCheckBox, "Freeze", true, 0);
    BindSlider(MixSlider, "WetDryMix", 0);
    BindSlider(QuantSlider, "QuantizeAmount", 0);
    BindNumberEdit(MaxGrainsNumberEdit, "MaxGrains", 0);
    BindSlider(InputGainSlider, "InputGain", 0);
    // Changes made elsewhere, not by the combo box, reach the screen through this callback.
    BindNotifyEvent([this](int index) { QuantizeClocksChanged(index); }, "QuantizeClocks", 0);

    // Set before DoCreate, because DoCreate is what runs it.
    OnCreate = [this](TObject*) { FormCreate(); };
    DoCreate();
}

// Runs after the SetUp calls have switched both sliders to manual ticks.
void TDLGranulatorForm::FormCreate() { grainform::AddCentreTicks(*PitchSlider, *SkewSlider); }

void TDLGranulatorForm::QuantComboBoxChange() {
    const int clocks = grainform::ChosenQuantizeClocks(*QuantComboBox);
    // With nothing selected, neither the property nor the current preset is touched.
    if (clocks < 0) return;
    processor_->quantizeClocks.SetValue(clocks);
    ClearCurrentPreset();
}

// Rereads the property and ignores the index. A value such as 5, which no item stands for, leaves
// the box unchanged.
void TDLGranulatorForm::QuantizeClocksChanged(int) {
    grainform::ShowQuantizeChoice(*QuantComboBox, processor_->quantizeClocks.GetValue());
}
