/*
 * Builds the loop player's editor and carries values between its controls and the processor. Mute
 * is bound by property name; file, bars, phase and stretch are copied to the controls in
 * AfterRefresh and written back by a handler for each. The handlers only store property values,
 * which the processor picks up when it runs its next block.
 */
#include "modules/loopplayer/LoopPlayerFrm.h"

#include <cmath>

#include "controls/KWNumberEdit.h"
#include "core/patch/SWContraption.h"
#include "modules/common/EditorParts.h"
#include "modules/common/SoundFileChooser.h"
#include "modules/loopplayer/SWLoopPlayer.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/SpeedButton.h"

using editorparts::Add;
using editorparts::AddFileNamePanel;
using editorparts::AddLabel;

TLoopPlayerForm::TLoopPlayerForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption), processor_(static_cast<SWLoopPlayer*>(contraption->GetProcessor())) {
    SetName("LoopPlayerForm");
    SetCaption("LoopPlayer");
    SetClientWidth(342);
    SetClientHeight(73);

    Label1 = AddLabel(*this, "File:", 3, 24);
    FileNamePanel = AddFileNamePanel(*this, 21);
    OpenButton = Add<TSpeedButton>(*this, "OpenButton", 315, 21, 21, 20);
    DrawOpenFolderGlyph(OpenButton->Glyph());
    OpenButton->OnClick = [this](TObject*) { OpenButtonClick(); };

    MuteCheckBox = Add<TCheckBox>(*this, "MuteCheckBox", 5, 47, 50, 17);
    MuteCheckBox->SetCaption("Mute");
    Label4 = AddLabel(*this, "Bars:", 74, 51);
    BarsNumberEdit = Add<KWNumberEdit>(*this, "BarsNumberEdit", 102, 47, 55, 21);
    // The field offers 1 to 32 bars. The processor sets no upper limit of its own and plays a
    // value below 1 as one bar.
    BarsNumberEdit->SetMin(1);
    BarsNumberEdit->SetMax(32);
    BarsNumberEdit->SetValue(1);
    BarsNumberEdit->SetIncrement(1);
    BarsNumberEdit->SetAutoIncrement(false);
    // Attached after the starting value of 1 is set, so building the form does not write that
    // value over the processor's own bar count.
    BarsNumberEdit->OnChange = [this](TObject*, double v) { BarsNumberEditChange(v); };
    // The phase field is eight pixels wider than laid out, so that "-512.0"
    // shows whole, and its label a pixel further left.
    Label2 = AddLabel(*this, "Phase:", 175, 51);
    PhaseNumberEdit = Add<KWNumberEdit>(*this, "PhaseNumberEdit", 210, 47, 63, 21);
    // 512 sixteenths are 32 bars of four quarters, as long as the longest loop the bars field
    // offers.
    PhaseNumberEdit->SetMin(-512);
    PhaseNumberEdit->SetMax(512);
    PhaseNumberEdit->SetIncrement(1);
    PhaseNumberEdit->SetAutoIncrement(false);
    PhaseNumberEdit->OnChange = [this](TObject*, double v) { PhaseNumberEditChange(v); };
    StretchCheckBox = Add<TCheckBox>(*this, "StretchCheckBox", 281, 47, 57, 17);
    StretchCheckBox->SetCaption("Stretch");
    StretchCheckBox->OnClick = [this](TObject*) { StretchCheckBoxClick(); };

    // The name must match the one in SWLoopPlayer's property table.
    BindCheckBox(MuteCheckBox, "Mute", true, 0);
}

// Reads the property and not the chooser's result, so a refresh and a newly picked file show their
// name in the same way.
void TLoopPlayerForm::ShowFileName() {
    const std::string& file = processor_->file.GetValue();
    FileNamePanel->SetCaption(MarkMissingSoundFile(file, file));
}

// These four values have no binding, so without this copy the controls would still show the old
// ones after a refresh.
void TLoopPlayerForm::AfterRefresh() {
    ShowFileName();
    StretchCheckBox->SetChecked(processor_->stretch.GetValue());
    BarsNumberEdit->SetValue(processor_->barCount.GetValue());
    PhaseNumberEdit->SetValue(processor_->phase.GetValue());
}

void TLoopPlayerForm::OpenButtonClick() {
    const std::optional<std::string> chosen = ChooseSoundFile(processor_->file.GetValue());
    // With nothing chosen, the property and the caption stay as they were.
    if (!chosen) return;
    processor_->file.SetValue(*chosen);  // loaded at the processor's next block
    ShowFileName();
}

void TLoopPlayerForm::BarsNumberEditChange(double value) {
    processor_->barCount.SetValue(static_cast<int32_t>(std::trunc(value)));
}

void TLoopPlayerForm::PhaseNumberEditChange(double value) {
    // Truncation goes towards zero: -2.5 becomes -2 sixteenths, not -3.
    processor_->phase.SetValue(static_cast<int32_t>(std::trunc(value)));
}

// Process reads the flag at every block, so a loop that is playing changes speed at the next block
// without waiting for a bar start.
void TLoopPlayerForm::StretchCheckBoxClick() { processor_->stretch.SetValue(StretchCheckBox->Checked()); }
