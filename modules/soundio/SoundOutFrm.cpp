/*
 * Builds the sound output editor and runs the recorder by writing commands to the processor's
 * action property: 0 stops, 1 plays and 2 records. The recorder's answer comes back through
 * GetRecorderState, which AfterRefresh and the timer turn into button pictures and enabled
 * controls. A click changes the display at once, and the one-second timer restores the idle
 * display when the recorder has finished. Settings such as the modes and the duration are written
 * straight to their properties and clear the current preset.
 */
#include "modules/soundio/SoundOutFrm.h"

#include "app/EditorValues.h"
#include "app/HelpContexts.h"
#include "app/SoundFilePaths.h"
#include "controls/KWNumberEdit.h"
#include "core/patch/SWSoundOut.h"
#include "modules/common/EditorParts.h"
#include "modules/soundio/SWPortMaker.h"
#include "modules/soundio/TransportGlyphs.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Labels.h"
#include "platform/forms/MouseUpFilter.h"
#include "platform/forms/SpeedButton.h"
#include "platform/forms/TrackBar.h"
#include "platform/seams/file_dialogs.h"
#include "platform/seams/messages.h"

namespace {
// Why the file cannot be recorded to or played, in the room the duration has.
std::string RefusalText(SWWaveOutFile::Refusal refusal) {
    switch (refusal) {
        case SWWaveOutFile::Refusal::ReadOnly: return "The file is read-only.";
        case SWWaveOutFile::Refusal::OtherKind: return "Not a 16-bit stereo 44.1 kHz wave.";
        case SWWaveOutFile::Refusal::CannotCreate: return "The file cannot be written.";
        case SWWaveOutFile::Refusal::None: break;
    }
    // The empty text for None has a meaning to ShowFileTimes: it then shows the duration instead
    // of a reason.
    return {};
}
}  // namespace

TSoundOutForm::TSoundOutForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption), processor_(static_cast<SWSoundOut*>(contraption->GetProcessor())) {
    using namespace editorparts;
    SetName("SoundOutForm");
    SetCaption("Sound Output");
    SetClientWidth(342);
    SetClientHeight(133);
    // The two mode lists are filled in again whenever the form is shown, besides in AfterRefresh.
    OnShow = [this](TObject*) { FormShow(); };

    Label1 = AddLabel(*this, "Label1", "File:", 3, 29);
    FileNamePanel = AddFileNamePanel(*this, 26);

    OpenButton = Add<TSpeedButton>(*this, "OpenButton", 314, 26, 22, 20);
    OpenButton->SetCaption("...");
    OpenButton->SetHint("Select Output File");
    OpenButton->SetShowHint(true);
    OpenButton->OnClick = [this](TObject*) { OpenButtonClick(); };

    // It only shows the position.
    TrackBar1 = Add<TTrackBar>(*this, "TrackBar1", -2, 53, 337, 25);
    TrackBar1->SetMin(0);
    // The same 10000 as in ShowFileTimes, which scales the position to it.
    TrackBar1->SetMax(10000);
    TrackBar1->SetEnabled(false);

    // A pixel taller than laid out: the brackets of "(sec)" hang below the baseline.
    DurationLabel = AddFixedLabel(*this, this, "DurationLabel", "", 160, 80, 176, taRightJustify, 12);

    Label2 = AddLabel(*this, "Label2", "Record mode:", 3, 84);
    RecModeComboBox = Add<TComboBox>(*this, "RecModeComboBox", 75, 81, 81, 21);
    // The place in the list is the value stored in fileMode: 0 for Append, 1 for Overwrite.
    // Reordering the items would change what stored settings mean.
    RecModeComboBox->SetItems({"Append", "Overwrite"});
    RecModeComboBox->OnChange = [this](TObject*) { RecModeComboBoxChange(); };

    Label3 = AddLabel(*this, "Label3", "Punch mode:", 3, 109);
    // Eleven pixels narrower than laid out (its longest item still shows whole),
    // so that the wider duration field and its "(sec)" keep clear of the
    // record button.
    PunchModeComboBox = Add<TComboBox>(*this, "PunchModeComboBox", 75, 106, 110, 21);
    // The index is stored in punchMode, and the code below tests it as a number: 1 for SoundIn
    // Sync, 2 for Timed. New items can therefore only go at the end.
    PunchModeComboBox->SetItems({"Manual", "SoundIn Sync", "Timed"});
    PunchModeComboBox->OnChange = [this](TObject*) { PunchModeComboBoxChange(); };

    // Eleven pixels wider than laid out, so that "10000.0" shows whole, and
    // eleven to the left, where the punch mode box gave way: its right edge
    // and its unit label stay where they were laid out.
    RecDurationNumberEdit = Add<KWNumberEdit>(*this, "RecDurationNumberEdit", 189, 106, 72, 21);
    RecDurationNumberEdit->SetMax(10000);
    // Keeps a timed recording from being set to no length at all. Both limits are in seconds.
    RecDurationNumberEdit->SetMin(0.1);
    RecDurationNumberEdit->SetValue(1);
    RecDurationNumberEdit->SetIncrement(1);
    RecDurationNumberEdit->SetAutoIncrement(false);
    RecDurationNumberEdit->OnChange = [this](TObject*, double v) { RecDurationNumberEditChange(v); };

    SecsLabel = AddLabel(*this, "SecsLabel", "(sec)", 265, 109);

    RecordStopButton = Add<TSpeedButton>(*this, "RecordStopButton", 294, 106, 21, 20);
    RecordStopButton->OnClick = [this](TObject*) { RecordStopButtonClick(); };
    PlayStopButton = Add<TSpeedButton>(*this, "PlayStopButton", 314, 106, 21, 20);
    PlayStopButton->OnClick = [this](TObject*) { PlayStopButtonClick(); };
    // The pictures are drawn into the buttons' own bitmaps, so both buttons have to exist by now.
    SetPlayGlyph("PLAY");
    SetRecordGlyph("RECORD");

    Timer1 = AddTimer(*this, "Timer1", 1000);
    Timer1->OnTimer = [this](TObject*) { Timer1Timer(); };
}

void TSoundOutForm::SetPlayGlyph(const char* name) {
    // Kept for PlayGlyph(), which reports the picture by name.
    playGlyph_ = name;
    LoadTransportGlyph(PlayStopButton->Glyph(), name);
    PlayStopButton->Invalidate();
}

void TSoundOutForm::SetRecordGlyph(const char* name) {
    recordGlyph_ = name;
    LoadTransportGlyph(RecordStopButton->Glyph(), name);
    RecordStopButton->Invalidate();
}

void TSoundOutForm::ShowFileTimes() {
    // Length and position are in milliseconds, unlike recordDuration, which is in seconds.
    const double length = processor_->GetLength();
    // A file that cannot be used has no duration: the label says why instead.
    const std::string refusal = processor_->GetRecorderState() == SWSoundOut::kNoFile
                                    ? RefusalText(processor_->GetFileRefusal())
                                    : std::string();
    // Having no file without a refusal leaves the text empty too, and the label then shows the
    // duration.
    DurationLabel->SetCaption(refusal.empty() ? "duration: " + FormatSeconds(length / 1000.0) : refusal);
    // Position 15000 in a length of 60000 puts the bar at 2500. An empty file has length zero and
    // is put at 0 without dividing.
    TrackBar1->SetPosition(length != 0.0 ? static_cast<int>(processor_->GetPosition() / length * 10000.0) : 0);
}

void TSoundOutForm::EnableDuration() {
    // This reads the enabled state of the punch mode box, so callers have to set that first, as
    // AfterRefresh and OpenButtonClick do. With no usable file the field stays grey even in timed
    // mode.
    const bool timed = processor_->punchMode.GetValue() == 2 && PunchModeComboBox->Enabled();
    RecDurationNumberEdit->SetEnabled(timed);
    SecsLabel->SetEnabled(timed);
}

void TSoundOutForm::FormShow() {
    RecModeComboBox->SetItemIndex(processor_->fileMode.GetValue());
    PunchModeComboBox->SetItemIndex(processor_->punchMode.GetValue());
}

void TSoundOutForm::AfterRefresh() {
    FileNamePanel->SetCaption(processor_->outputFile.GetValue());
    ShowFileTimes();
    SetPlayGlyph("PLAY");
    SetRecordGlyph("RECORD");
    // Everything starts as disabled except the open button, and each state switches on what it
    // allows. With no file none of the cases applies, so choosing a file is all that is left.
    bool play = false, record = false, recMode = false, punchMode = false, open = true;
    switch (processor_->GetRecorderState()) {
        case SWSoundOut::kIdle:
            play = record = recMode = punchMode = true;
            break;
        case SWSoundOut::kRecording:
        // Armed and recording look alike here: the record button becomes the stop button and play
        // is barred. The punch mode stays open to change in both.
        case SWSoundOut::kArmed:
            SetRecordGlyph("STOP");
            record = punchMode = true;
            open = false;
            // Started here as well as in the click handlers, so that an editor refreshed while the
            // recorder runs still follows it to its end. The timer turns itself off when it finds
            // the recorder idle or without a file.
            Timer1->SetEnabled(true);
            break;
        case SWSoundOut::kPlaying:
            SetPlayGlyph("STOP");
            play = punchMode = true;
            open = false;
            Timer1->SetEnabled(true);
            break;
        default:
            break;
    }
    PlayStopButton->SetEnabled(play);
    RecordStopButton->SetEnabled(record);
    RecModeComboBox->SetEnabled(recMode);
    PunchModeComboBox->SetEnabled(punchMode);
    // A new file while the recorder runs would leave its command behind.
    OpenButton->SetEnabled(open);
    // No conversion here: the property holds seconds, just as the field does.
    RecDurationNumberEdit->SetValue(processor_->recordDuration.GetValue());
    EnableDuration();
    RecModeComboBox->SetItemIndex(processor_->fileMode.GetValue());
    PunchModeComboBox->SetItemIndex(processor_->punchMode.GetValue());
}

void TSoundOutForm::OpenButtonClick() {
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogKind::Save;
    request.title = "Save Soundfile as...";
    request.filter = "Wave file (*.wav)|*.wav";
    request.defaultExt = "wav";
    // Only the folder has to exist; the file itself may be new.
    request.options = plat::ofPathMustExist;
    const std::string current = processor_->outputFile.GetValue();
    // Without a file so far, the dialog starts from the last export folder with a ready-made name.
    request.fileName = !current.empty() ? current : GetLastExportDir() + "/Untitled.wav";
    const plat::FileDialogResult chosen = plat::FileDialogs().Run(request);
    if (!chosen.ok) return;
    plat::DiscardPendingMouseUp();
    SetLastExportDir(chosen.fileName);

    // The name and the Reset go together under the lock, so that no block runs between them. The
    // recorder's state afterwards tells whether the file was accepted.
    editorparts::UnderSignalLock(*processor_, [&] {
        processor_->outputFile.SetValue(chosen.fileName);
        processor_->Reset();
    });
    // Idle is the one state that counts as accepted; any other leads to the refusal text, with the
    // commands and modes disabled.
    if (processor_->GetRecorderState() == SWSoundOut::kIdle) {
        ShowFileTimes();
        FileNamePanel->SetCaption(processor_->outputFile.GetValue());
        SetPlayGlyph("PLAY");
        SetRecordGlyph("RECORD");
        for (TControl* c : {static_cast<TControl*>(PlayStopButton), static_cast<TControl*>(RecordStopButton),
                            static_cast<TControl*>(RecModeComboBox), static_cast<TControl*>(PunchModeComboBox)})
            c->SetEnabled(true);
    } else {
        const std::string refusal = RefusalText(processor_->GetFileRefusal());
        DurationLabel->SetCaption(refusal);
        FileNamePanel->SetCaption("");
        for (TControl* c : {static_cast<TControl*>(PlayStopButton), static_cast<TControl*>(RecordStopButton),
                            static_cast<TControl*>(RecModeComboBox), static_cast<TControl*>(PunchModeComboBox)})
            c->SetEnabled(false);
        plat::Messages().Show("Sablewire",
                              "The file \"" + chosen.fileName + "\" cannot be recorded to or played. " + refusal,
                              plat::MsgButtons::Ok, plat::MsgIcon::Warning);
    }
    // Has to follow both branches, because it depends on whether they enabled the punch mode box.
    EnableDuration();
    ClearCurrentPreset();
}

void TSoundOutForm::RecordStopButtonClick() {
    editorparts::UnderSignalLock(*processor_, [&] {
        // The state is read under the same lock as the command is given, so that no block can
        // change it between the test and the write.
        const int state = processor_->GetRecorderState();
        if (state == SWSoundOut::kRecording || state == SWSoundOut::kArmed) {
            processor_->action.SetValue(0);  // the timer shows the stop once the recorder is idle
        } else if (state != SWSoundOut::kNoFile) {
            processor_->action.SetValue(2);
            // In SoundIn Sync mode the recorder waits for its start, so the button shows the
            // paused picture until Timer1Timer first sees it recording. In the other modes the
            // stop picture appears at once.
            recordPaused_ = processor_->punchMode.GetValue() == 1;
            SetRecordGlyph(recordPaused_ ? "REC_PAUSED" : "STOP");
            PlayStopButton->SetEnabled(false);
            RecModeComboBox->SetEnabled(false);
            // Stays disabled until the timer finds the recorder idle, which keeps the file from
            // being replaced during a run.
            OpenButton->SetEnabled(false);
            Timer1->SetEnabled(true);
        }
    });
}

void TSoundOutForm::PlayStopButtonClick() {
    editorparts::UnderSignalLock(*processor_, [&] {
        const int state = processor_->GetRecorderState();
        if (state == SWSoundOut::kPlaying) {
            // Play and record are made ready at once, but the open button waits for the timer to
            // see the recorder idle.
            processor_->action.SetValue(0);
            SetPlayGlyph("PLAY");
            RecordStopButton->SetEnabled(true);
        } else if (state != SWSoundOut::kNoFile) {
            // Recording is barred during playback, since both use the one recorder and the one
            // file. The timer is needed to notice an end that comes without a click.
            processor_->action.SetValue(1);
            SetPlayGlyph("STOP");
            RecordStopButton->SetEnabled(false);
            OpenButton->SetEnabled(false);
            Timer1->SetEnabled(true);
        }
    });
}

void TSoundOutForm::Timer1Timer() {
    // Comes first, so that the tick which finds the recorder stopped still shows the final length
    // and position.
    ShowFileTimes();
    const int state = processor_->GetRecorderState();
    // A synchronised recording has begun since the last tick. The flag is cleared so that the
    // picture changes only once.
    if (state == SWSoundOut::kRecording && recordPaused_) {
        recordPaused_ = false;
        SetRecordGlyph("STOP");
    }
    // Reached after a stop by hand and equally when the recorder went idle by itself, so all that
    // the click handlers disabled is given back here. The timer then has nothing more to follow.
    if (state == SWSoundOut::kIdle) {
        SetPlayGlyph("PLAY");
        SetRecordGlyph("RECORD");
        recordPaused_ = false;
        RecordStopButton->SetEnabled(true);
        PlayStopButton->SetEnabled(true);
        RecModeComboBox->SetEnabled(true);
        OpenButton->SetEnabled(true);
        Timer1->SetEnabled(false);
    } else if (state == SWSoundOut::kNoFile) {
        Timer1->SetEnabled(false);
    }
    // Asked on each tick, including the one that turns the timer off, so that a failure which
    // ended the recording is still reported. Coming last, it leaves the buttons already showing
    // the right state while the message is up.
    if (processor_->TakeWriteFailure())
        plat::Messages().Show("Sablewire",
                              "The recording stopped: the file \"" + processor_->outputFile.GetValue() +
                                  "\" could not be written (the disk may be full, or the file has reached the "
                                  "largest size a wave file can have).",
                              plat::MsgButtons::Ok, plat::MsgIcon::Warning);
}

void TSoundOutForm::RecModeComboBoxChange() {
    // The index is stored as it is; see the order of the items in the constructor.
    processor_->fileMode.SetValue(RecModeComboBox->ItemIndex());
    ClearCurrentPreset();
}

void TSoundOutForm::PunchModeComboBoxChange() {
    processor_->punchMode.SetValue(PunchModeComboBox->ItemIndex());
    // The list's own index is enough here, without EnableDuration's second test, as the user can
    // change the list only while it is enabled.
    const bool timed = PunchModeComboBox->ItemIndex() == 2;
    RecDurationNumberEdit->SetEnabled(timed);
    SecsLabel->SetEnabled(timed);
    ClearCurrentPreset();
}

void TSoundOutForm::RecDurationNumberEditChange(double seconds) {
    // Kept as entered: half a second records half a second.
    processor_->recordDuration.SetValue(seconds);
    ClearCurrentPreset();
}

// ---------------------------------------------------------------------------

SWContraptionMaker& SoundOutMaker() {
    // One maker for the whole run, built at the first call, on output port 0.
    static SWPortMaker<SWSoundOutPort, TSoundOutForm> maker("SoundOut", sw::help::kSoundOut, 0);
    return maker;
}
