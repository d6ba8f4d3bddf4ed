/*
 * Builds the sound input editor in code and carries values between its controls and the processor,
 * which holds the real state. AfterRefresh copies from the processor to the controls, and the
 * click and change handlers write the other way. A one-second timer moves the track bar during
 * play and switches itself off once the processor is no longer active. A change between device and
 * file is also passed on to the engine and the main form.
 */
#include "modules/soundio/SoundInFrm.h"

#include <algorithm>

#include "app/EditorValues.h"
#include "app/EngineModule.h"
#include "app/HelpContexts.h"
#include "app/MainFrm.h"
#include "app/SoundFilePaths.h"
#include "controls/KWNumberEdit.h"
#include "core/patch/SWSoundIn.h"
#include "modules/common/EditorParts.h"
#include "modules/common/SoundFileChooser.h"
#include "modules/soundio/SWPortMaker.h"
#include "modules/soundio/TransportGlyphs.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Labels.h"
#include "platform/forms/MouseUpFilter.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/TrackBar.h"
#include "platform/seams/file_dialogs.h"
#include "platform/seams/messages.h"

// readsDevice_ is initialised through processor_, so processor_ has to stay declared before it in
// the class. Starting with the true state means the first AfterRefresh reports a change to the
// engine only if there was one.
TSoundInForm::TSoundInForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption),
      processor_(static_cast<SWSoundIn*>(contraption->GetProcessor())),
      readsDevice_(processor_->ReadsDevice()) {
    using namespace editorparts;
    SetName("SoundInForm");
    SetCaption("Sound Input");
    SetClientWidth(342);
    SetClientHeight(153);

    UseInputFileCheckBox = Add<TCheckBox>(*this, "UseInputFileCheckBox", 11, 20, 185, 25);
    UseInputFileCheckBox->SetCaption("Use Input File");
    UseInputFileCheckBox->SetTabOrder(1);
    UseInputFileCheckBox->OnClick = [this](TObject*) { UseInputFileCheckBoxClick(); };

    Label1 = AddLabel(*this, "Label1", "File:", 3, 49);

    FileNamePanel = AddFileNamePanel(*this, 46);

    OpenButton = Add<TSpeedButton>(*this, "OpenButton", 315, 46, 21, 20);
    OpenButton->SetCaption("...");
    OpenButton->SetHint("Select Source File");
    OpenButton->SetShowHint(true);
    OpenButton->OnClick = [this](TObject*) { OpenButtonClick(); };

    TrackBar1 = Add<TTrackBar>(*this, "TrackBar1", 3, 73, 337, 25);
    TrackBar1->SetMin(0);
    // The bar counts ten-thousandths of the file's length. Timer1Timer multiplies by 10000 and
    // TrackBar1Change by 0.0001, so the three numbers have to change together.
    TrackBar1->SetMax(10000);
    TrackBar1->SetTickFrequency(0);
    TrackBar1->OnChange = [this](TObject*) { TrackBar1Change(); };

    // A pixel taller than laid out: the brackets of "(sec)" hang below the baseline.
    DurationLabel = AddFixedLabel(*this, this, "DurationLabel", "", 140, 100, 201, taRightJustify, 12);

    RewindCheckBox = Add<TCheckBox>(*this, "RewindCheckBox", 11, 95, 89, 25);
    RewindCheckBox->SetCaption("Auto Rewind");
    RewindCheckBox->OnClick = [this](TObject*) { RewindCheckBoxClick(); };

    LoopCheckBox = Add<TCheckBox>(*this, "LoopCheckBox", 11, 122, 49, 25);
    LoopCheckBox->SetCaption("Loop");
    LoopCheckBox->OnClick = [this](TObject*) { LoopCheckBoxClick(); };

    Label4 = AddLabel(*this, "Label4", "Delay:", 75, 127);

    DelayNumberEdit = Add<KWNumberEdit>(*this, "DelayNumberEdit", 110, 124, 71, 21);
    // The field is in seconds while loopDelay is in milliseconds, so this limit stands for 600000
    // in the property.
    DelayNumberEdit->SetMax(600);
    DelayNumberEdit->SetIncrement(1);
    DelayNumberEdit->SetEditTabStop(true);
    DelayNumberEdit->OnChange = [this](TObject*, double v) { DelayNumberEditChange(v); };

    DelayLabel = AddLabel(*this, "DelayLabel", "(seconds)", 187, 127);

    PlayStopButton = Add<TSpeedButton>(*this, "PlayStopButton", 315, 125, 21, 20);
    PlayStopButton->OnClick = [this](TObject*) { PlayStopButtonClick(); };
    SetPlayGlyph("PLAY");

    Timer1 = AddTimer(*this, "Timer1", 1000);
    Timer1->OnTimer = [this](TObject*) { Timer1Timer(); };
}

void TSoundInForm::SetPlayGlyph(const char* name) {
    // The name is kept for PlayGlyph(). The picture is drawn into the button's existing bitmap, so
    // the button is then told to repaint.
    playGlyph_ = name;
    LoadTransportGlyph(PlayStopButton->Glyph(), name);
    PlayStopButton->Invalidate();
}

void TSoundInForm::EnableFileControls(bool enabled) {
    // UseInputFileCheckBox is left out of the list, because it has to stay usable for switching
    // back to a file.
    for (TControl* c : {static_cast<TControl*>(Label1), static_cast<TControl*>(TrackBar1),
                        static_cast<TControl*>(DurationLabel), static_cast<TControl*>(RewindCheckBox),
                        static_cast<TControl*>(LoopCheckBox), static_cast<TControl*>(Label4),
                        static_cast<TControl*>(PlayStopButton), static_cast<TControl*>(FileNamePanel),
                        static_cast<TControl*>(OpenButton), static_cast<TControl*>(DelayLabel),
                        static_cast<TControl*>(DelayNumberEdit)})
        c->SetEnabled(enabled);
}

void TSoundInForm::ShowDuration() {
    // The processor's duration is in milliseconds: 2500 is passed on as 2.5 seconds.
    DurationLabel->SetCaption("duration: " + FormatSeconds(processor_->duration.GetValue() / 1000.0));
}

void TSoundInForm::PortUseChanged() {
    // The member is brought up to date here, so that the next AfterRefresh does not report the
    // same change again. The engine is told only if there is one.
    readsDevice_ = processor_->ReadsDevice();
    if (RealTimeEngine) RealTimeEngine->UpdateAudioPorts();
}

void TSoundInForm::AfterRefresh() {
    // The box is the inverse of useADC: ticked means the file is read, not the device.
    UseInputFileCheckBox->SetChecked(!processor_->useADC.GetValue());
    FileNamePanel->SetCaption(processor_->inputFile.GetValue());
    ShowDuration();
    RewindCheckBox->SetChecked(processor_->autoRewind.GetValue());
    LoopCheckBox->SetChecked(processor_->loop.GetValue());
    DelayNumberEdit->SetValue(processor_->loopDelay.GetValue() / 1000.0);
    if (processor_->active.GetValue()) {
        SetPlayGlyph("PAUSE");
        // Nothing here turns the timer off for an inactive processor; Timer1Timer does that itself
        // at its next tick.
        Timer1->SetEnabled(true);
    } else {
        SetPlayGlyph("PLAY");
    }
    EnableFileControls(UseInputFileCheckBox->Checked());
    processor_->useADC.SetValue(!UseInputFileCheckBox->Checked());
    // A preset recall may have switched between device and file. (The editor
    // was made knowing the state, so opening it while a document is read,
    // under the graph locks that the engine must not wait under, asks nothing.)
    if (readsDevice_ != processor_->ReadsDevice()) PortUseChanged();
    if (MainForm) MainForm->UpdateTransportState();
}

void TSoundInForm::UseInputFileCheckBoxClick() {
    const bool useFile = UseInputFileCheckBox->Checked();
    // Going over to the device ends the file's play first. The timer may still run then, and stops
    // at its next tick when it finds active false.
    if (!useFile && processor_->active.GetValue()) {
        processor_->active.SetValue(false);
        SetPlayGlyph("PLAY");
    }
    EnableFileControls(useFile);
    // The property has to be written before PortUseChanged, which asks the processor afresh where
    // it reads from.
    processor_->useADC.SetValue(!useFile);
    PortUseChanged();
    if (MainForm) MainForm->UpdateTransportState();
}

void TSoundInForm::OpenButtonClick() {
    // Kept so that this file can be opened again if the chosen one is refused.
    const std::string current = processor_->inputFile.GetValue();
    const plat::FileDialogResult chosen = plat::FileDialogs().Run(SoundFileOpenRequest(current));
    if (!chosen.ok) return;
    plat::DiscardPendingMouseUp();
    SetLastSoundFileDir(chosen.fileName);

    // The new name and the Reset belong in one locked step, so that no block runs between them.
    // fileIsGood is read only afterwards, as the result of the attempt.
    auto open = [this](const std::string& name) {
        editorparts::UnderSignalLock(*processor_, [&] {
            processor_->inputFile.SetValue(name);
            processor_->Reset();
        });
    };
    open(chosen.fileName);
    if (!processor_->fileIsGood.GetValue()) {
        // The old file comes back rather than a name that plays nothing.
        plat::Messages().Show("Sablewire",
                              "The file \"" + chosen.fileName +
                                  "\" cannot be played: it is not a 16-bit mono or stereo wave file, or it "
                                  "cannot be read.",
                              plat::MsgButtons::Ok, plat::MsgIcon::Warning);
        open(current);
    }
    // Tested again because open(current) may have run in between, and the earlier file can be
    // unusable too, for instance when no name was set. Only when neither file is good does the
    // play button go grey.
    if (processor_->fileIsGood.GetValue()) {
        ShowDuration();
        FileNamePanel->SetCaption(processor_->inputFile.GetValue());
        SetPlayGlyph("PLAY");
        PlayStopButton->SetEnabled(true);
    } else {
        ShowDuration();
        FileNamePanel->SetCaption(processor_->inputFile.GetValue());
        PlayStopButton->SetEnabled(false);
    }
    ClearCurrentPreset();
}

void TSoundInForm::RewindCheckBoxClick() {
    processor_->autoRewind.SetValue(RewindCheckBox->Checked());
    ClearCurrentPreset();
}

void TSoundInForm::LoopCheckBoxClick() {
    processor_->loop.SetValue(LoopCheckBox->Checked());
    ClearCurrentPreset();
}

void TSoundInForm::DelayNumberEditChange(double seconds) {
    // 2.5 seconds in the field are stored as 2500 milliseconds.
    processor_->loopDelay.SetValue(seconds * 1000.0);
    ClearCurrentPreset();
}

void TSoundInForm::PlayStopButtonClick() {
    // Stopping needs no good file, but starting does; without one the click does nothing. The
    // timer is started with play, because it is what moves the bar and brings the play picture
    // back when the processor becomes inactive without a click.
    if (processor_->active.GetValue()) {
        processor_->active.SetValue(false);
        SetPlayGlyph("PLAY");
    } else if (processor_->fileIsGood.GetValue()) {
        processor_->active.SetValue(true);
        SetPlayGlyph("PAUSE");
        Timer1->SetEnabled(true);
    }
}

void TSoundInForm::Timer1Timer() {
    // A document's place and length of a file that did not open can be anything.
    const double duration = processor_->duration.GetValue();
    // With location 30000 and duration 120000 the bar goes to 2500. A duration of zero gives 0
    // instead of a division by zero, and the clamp comes before the cast, so that an odd location
    // cannot overflow the int.
    const double at = duration != 0.0 ? processor_->location.GetValue() / duration * 10000.0 : 0.0;
    TrackBar1->SetPosition(static_cast<int>(std::clamp(at, 0.0, 10000.0)));
    if (!processor_->active.GetValue()) {
        SetPlayGlyph("PLAY");
        Timer1->SetEnabled(false);
    }
}

void TSoundInForm::TrackBar1Change() {
    const double duration = processor_->duration.GetValue();
    // The reverse of the timer's sum: position 2500 of a duration of 120000 sets location 30000.
    // With no duration there is nowhere to seek to, and the location stays as it is.
    if (duration != 0.0) processor_->location.SetValue(duration * TrackBar1->Position() * 0.0001);
}

// ---------------------------------------------------------------------------

SWContraptionMaker& SoundInMaker() {
    // Built at the first call and kept until the program ends, so each caller gets the same maker.
    // The 0 is the port that the maker claims and hands to its contraption for release.
    static SWPortMaker<SWSoundInPort, TSoundInForm> maker("SoundIn", sw::help::kSoundIn, 0);
    return maker;
}
