/*
 * Lays out the bubble blower's editor and connects it to its processor. Most controls are bound to
 * properties by name and need no further code here. The file name and the quantize grid are
 * handled by hand: the handlers write straight to processor_, and AfterRefresh and
 * QuantizeClocksChanged bring the stored values back to the screen. The constructor creates the
 * controls first, then binds them, and runs DoCreate last.
 */
#include "modules/granulators/BubbleBlowerFrm.h"

#include "controls/KWDWSlider.h"
#include "controls/KWNumberEdit.h"
#include "controls/KWRangeSlider.h"
#include "controls/toolbars/DockKitButtons.h"
#include "controls/toolbars/ToolbarGlyphs.h"
#include "core/patch/SWContraption.h"
#include "modules/common/EditorParts.h"
#include "modules/common/SoundFileChooser.h"
#include "modules/granulators/GrainEditorParts.h"
#include "modules/granulators/SWBubbleBlower.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ExtCtrls.h"

namespace {
// The captions sit 14 pixels higher, at 51, which clears the file row: its button ends at 21 + 20
// = 41.
constexpr int kColumnTop = 65;
// Two pixels below the columns, which end at 65 + 111 = 176.
constexpr int kRowTop = 178;
}  // namespace

// The cast to SWBubbleBlower is unchecked, so this form must be made for a contraption with that
// processor, as BubbleBlowerMaker pairs them.
TBubbleBlowerForm::TBubbleBlowerForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption), processor_(static_cast<SWBubbleBlower*>(contraption->GetProcessor())) {
    using namespace editorparts;
    using namespace grainform;
    SetName("BubbleBlowerForm");
    SetCaption("Bubble Blower");
    SetClientWidth(362);
    SetClientHeight(202);

    Label8 = AddLabel(*this, "Label8", "File:", 3, 24);
    FileNamePanel = AddFileNamePanel(*this, 21);
    OpenButton = Add<TToolbarButton>(*this, "OpenButton", 315, 21, 21, 20);
    {
        TBitmap picture;
        DrawToolGlyph(ToolGlyph::Open, picture);
        OpenButton->SetGlyph(picture);
    }
    OpenButton->OnClick = [this](TObject*) { OpenButtonClick(); };

    const int top = kColumnTop;
    AmpSlider = AddRangeColumn(*this, "AmpSlider", 5, top, 35, 0.0, 1.0, Label2, "Label2", "Amp");
    PanSlider = AddRangeColumn(*this, "PanSlider", 43, top, 35, 0.0, 1.0, Label3, "Label3", "Pan");
    DelaySlider = AddRangeColumn(*this, "DelaySlider", 81, top, 35, 0.0, 15000.0, InskipLabel, "InskipLabel", "Inskip");
    PitchSlider = AddRangeColumn(*this, "PitchSlider", 119, top, 45, 0.25, 4.0, Label4, "Label4", "Trans");
    SetUpPitchSlider(*PitchSlider);
    DensitySlider = AddSliderColumn(*this, "DensitySlider", 164, top, 35, 0.1, 2000.0, Label5, "Label5", "Density");
    // The range spans more than four decades. On a linear slider 111 pixels high, one pixel would
    // cover about 18 units and the low densities could not be set.
    DensitySlider->SetScale(scLogarithmic);
    QuantSlider = AddSliderColumn(*this, "QuantSlider", 204, top, 35, 0.0, 1.0, Label13, "Label13", "Quant");
    GDurSlider = AddRangeColumn(*this, "GDurSlider", 243, top, 35, 5.0, 500.0, Label6, "Label6", "GDur");
    GDurSlider->SetScale(rscLogarithmic);
    TrapFactSlider = AddRangeColumn(*this, "TrapFactSlider", 281, top, 35, 0.0, 0.9, Label7, "Label7", "Shape");
    SkewSlider = AddRangeColumn(*this, "SkewSlider", 319, top, 45, 0.05, 0.95, Label9, "Label9", "Skew");
    SetUpSkewSlider(*SkewSlider);

    AddGrainRow(*this, kRowTop, Label12, "Label12", MaxGrainsNumberEdit, QuantComboBox);
    QuantComboBox->OnChange = [this](TObject*) { QuantComboBoxChange(); };

    BindRangeSlider(DelaySlider, "Inskip", 0);
    BindRangeSlider(AmpSlider, "Amplitude", 0);
    BindRangeSlider(PanSlider, "Panning", 0);
    BindRangeSlider(PitchSlider, "PitchScaler", 0);
    BindSlider(DensitySlider, "Density", 0);
    BindRangeSlider(GDurSlider, "GrainDuration", 0);
    BindRangeSlider(TrapFactSlider, "AttDecRatio", 0);
    BindRangeSlider(SkewSlider, "GrainSkew", 0);
    BindSlider(QuantSlider, "QuantizeAmount", 0);
    BindNumberEdit(MaxGrainsNumberEdit, "MaxGrains", 0);
    // The combo box knows item positions while the property holds clock ticks, so a callback
    // translates instead of a direct binding.
    BindNotifyEvent([this](int index) { QuantizeClocksChanged(index); }, "QuantizeClocks", 0);

    // The handler has to be in place before DoCreate, which fires it.
    OnCreate = [this](TObject*) { FormCreate(); };
    DoCreate();
}

void TBubbleBlowerForm::FormCreate() { grainform::AddCentreTicks(*PitchSlider, *SkewSlider); }

// "File" has no bound control, so the panel is brought up to date here.
void TBubbleBlowerForm::AfterRefresh() { ShowFile(processor_->file.GetValue()); }

void TBubbleBlowerForm::ShowFile(const std::string& stored) {
    FileNamePanel->SetCaption(MarkMissingSoundFile(stored, stored));
}

// A cancelled dialog gives no value and leaves both the property and the panel as they were.
void TBubbleBlowerForm::OpenButtonClick() {
    const std::optional<std::string> chosen = ChooseSoundFile(processor_->file.GetValue());
    if (!chosen) return;
    processor_->file.SetValue(*chosen);  // an equal name loads nothing again
    ShowFile(*chosen);
}

void TBubbleBlowerForm::QuantComboBoxChange() {
    const int clocks = grainform::ChosenQuantizeClocks(*QuantComboBox);
    // Zero is a real choice, "[none]", and must be written; -1 means that no item is selected.
    if (clocks >= 0) processor_->quantizeClocks.SetValue(clocks);
}

// The index is not needed, since the current value is read from the property itself.
void TBubbleBlowerForm::QuantizeClocksChanged(int) {
    grainform::ShowQuantizeChoice(*QuantComboBox, processor_->quantizeClocks.GetValue());
}
