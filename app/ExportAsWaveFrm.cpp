/*
 * Runs the dialog that renders the document into a wave file. Showing the form settles which
 * sources can be chosen, and the mode buttons switch both length fields between bars and seconds,
 * converting the values they hold. Export asks for a path, turns the lengths into frames, has the
 * record length and the file checked, and then hands over to SWExportRenderer, which reports back
 * through an observer that drives the progress window. Refusals before rendering show the form
 * again; once rendering has started, both ways out finish the progress window and set the modal
 * result.
 */
#include "app/ExportAsWaveFrm.h"

#include <cmath>
#include <cstdio>
#include <vector>

#include "app/ExportRenderer.h"
#include "app/HelpContexts.h"
#include "app/ProgressFrm.h"
#include "app/SoundFilePaths.h"
#include "controls/KWNumberEdit.h"
#include "core/document/SWDocument.h"
#include "core/document/SWSafeSave.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundIn.h"
#include "platform/forms/FormResource.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Labels.h"
#include "platform/forms/MouseUpFilter.h"
#include "platform/seams/file_dialogs.h"
#include "platform/seams/help.h"
#include "platform/seams/messages.h"

TExportAsWaveForm* ExportAsWaveForm = nullptr;

namespace {
constexpr double kRate = 44100.0;
constexpr double kTicksPerBar = 96.0;

// SoundIn exists, plays a file rather than the device, and its file is good.
SWSoundIn* SoundInWithFile() {
    SWSoundIn* in = SWIOContraptionPool::Instance().GetSoundIn();
    return in && !in->useADC.GetValue() && in->fileIsGood.GetValue() ? in : nullptr;
}

// Without a document this falls back to 918.75, which makes a bar 918.75 x 96 = 88200 samples, or
// 2 seconds at 44100.
double SamplesPerTick() {
    SWDocument* doc = SWDocument::Instance();
    return doc ? doc->GetSamplesPerTick() : 918.75;
}

// The box of the plug-ins exported through the instances that play: a line
// "name: reason" for each.
std::string ThroughPlayingText(const std::vector<SWExportRenderer::ThroughPlaying>& which) {
    const bool one = which.size() == 1;
    std::string text = std::string(one ? "This plug-in" : "These plug-ins") +
                       " could not be opened a second time for the export, so " + (one ? "it" : "each") +
                       " is exported through the instance that plays. The file may then begin with what that "
                       "instance still holds from playing (the tail of a reverb or a delay), and it may differ "
                       "from an export of the saved document.\n";
    for (const SWExportRenderer::ThroughPlaying& t : which) text += "\n" + t.contraption + ": " + t.why;
    return text;
}

// The box of an export that was refused or failed, with the stop icon; the
// text names the file.
void ShowRefusal(const std::string& caption, const std::string& text) {
    plat::Messages().Show(caption, text, plat::MsgButtons::Ok, plat::MsgIcon::Stop);
}

// The box of a file that could not be made or written, with the system's reason.
void ShowSaveError(const std::string& path, const std::string& reason) {
    ShowRefusal("Sablewire", "An error occurred while saving the file.\n" + path + "\n" + reason);
}

// Carries the renderer's reports to the user. The progress window is optional, so each use of it
// is guarded; a failure reason is only kept here, to be read after the run.
class ProgressObserver : public SWExportRenderer::Observer {
public:
    explicit ProgressObserver(double& fraction) : fraction_(fraction) {}
    void ExportedThroughPlaying(const std::vector<SWExportRenderer::ThroughPlaying>& which) override {
        plat::Messages().Show("Sablewire", ThroughPlayingText(which), plat::MsgButtons::Ok, plat::MsgIcon::Warning);
    }
    // Shown by the dialog once the progress window is gone.
    void Failed(const std::string& reason) override { reason_ = reason; }
    const std::string& Reason() const { return reason_; }
    void Exporting(const std::string& path) override {
        if (!ProgressForm) return;
        ProgressForm->Label1->SetCaption("Exporting to:");
        ProgressForm->Label2->SetCaption(path);
    }
    void Step(double step) override {
        fraction_ += step;
        if (ProgressForm) ProgressForm->SetProgress(static_cast<float>(fraction_));
        // The export runs inside the button's click handler, so messages are pumped here;
        // otherwise the progress window could not take the user's cancel before Cancelled is
        // asked.
        Application->ProcessMessages();
    }
    bool Cancelled() override { return ProgressForm && ProgressForm->Cancelled(); }
    void Cancelling() override {
        if (!ProgressForm) return;
        ProgressForm->Label1->SetCaption("Cancelling...");
        ProgressForm->Label2->SetCaption("");
        ProgressForm->SetProgress(1.0f);
    }

private:
    // Refers to the caller's running total, which must outlive the observer.
    double& fraction_;
    std::string reason_;
};
}  // namespace

TExportAsWaveForm::TExportAsWaveForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("ExportAsWaveForm");
    SetCaption("Export as Wave File...");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    // 26 pixels wider than laid out, the buttons moving along: the SoundIn
    // file's duration (up to five digits of seconds) shows whole beside them.
    SetClientWidth(385);
    SetClientHeight(175);
    SetPosition(poScreenCenter);
    OnShow = [this](TObject*) { FormShow(); };

    auto radio = [&](const char* name, const char* caption, int y) {
        auto* r = new TRadioButton(this);
        r->SetName(name);
        r->SetParent(this);
        r->SetBounds(72, y, 200, 17);
        r->SetCaption(caption);
        // The three buttons share one handler, which looks only at whether the pattern button is
        // checked; the timed and file modes both count in seconds.
        r->OnClick = [this](TObject*) { PatternRadioButtonClick(); };
        return r;
    };
    auto edit = [&](const char* name, int y) {
        auto* e = new KWNumberEdit(this);
        e->SetName(name);
        e->SetParent(this);
        e->SetBounds(72, y, 81, 21);
        e->SetEditTabStop(true);
        e->SetIncrement(1.0);
        e->SetAutoIncrement(false);
        return e;
    };
    auto button = [&](const char* name, const char* caption, int y) {
        auto* b = new TButton(this);
        b->SetName(name);
        b->SetParent(this);
        b->SetBounds(298, y, 75, 25);
        b->SetCaption(caption);
        return b;
    };

    Label5 = formres::AddLabel(this, "Label5", "Export:", 12, 12);
    PatternRadioButton = radio("PatternRadioButton", "&Clock Syncronised Pattern", 10);
    PatternRadioButton->SetChecked(true);
    TimedSegmentRadioButton = radio("TimedSegmentRadioButton", "&Timed Segment", 30);
    InputFileRadioButton = radio("InputFileRadioButton", "&Processed SoundIn File", 50);
    SoundInDurationLabel = formres::AddLabel(this, "SoundInDurationLabel", "", 90, 72);

    PreRollLabel = formres::AddLabel(this, "PreRollLabel", "Pre-roll:", 12, 100);
    PreRollNumberEdit = edit("PreRollNumberEdit", 96);
    PreRollNumberEdit->SetMax(1000.0);
    PreRollUnitsLabel = formres::AddLabel(this, "PreRollUnitsLabel", "(bars)", 160, 100);
    RecordLabel = formres::AddLabel(this, "RecordLabel", "Record:", 12, 128);
    RecordNumberEdit = edit("RecordNumberEdit", 124);
    RecordNumberEdit->SetMax(10000.0);
    // Keeps the record length above zero; the pre-roll is given no lower bound here.
    RecordNumberEdit->SetMin(0.1);
    RecordNumberEdit->SetValue(1.0);
    RecordUnitsLabel = formres::AddLabel(this, "RecordUnitsLabel", "(bars)", 160, 128);

    ExportButton = button("ExportButton", "Export", 10);
    ExportButton->SetDefault(true);
    ExportButton->OnClick = [this](TObject*) { ExportButtonClick(); };
    CancelButton = button("CancelButton", "Cancel", 42);
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);
    HelpButton = button("HelpButton", "&Help", 74);
    HelpButton->OnClick = [this](TObject*) { HelpButtonClick(); };

    EndLoading();
    ExportAsWaveForm = this;
    DoCreate();
}

TExportAsWaveForm::~TExportAsWaveForm() {
    if (ExportAsWaveForm == this) ExportAsWaveForm = nullptr;
}

// Converts a field's value to whole frames, dropping any fraction. With 918.75 samples per tick,
// 1.5 bars give 918.75 x 1.5 x 96 = 132300 frames, the same as 3 seconds x 44100. For seconds,
// samplesPerTick plays no part.
std::int64_t TExportAsWaveForm::FramesFor(double value, bool bars, double samplesPerTick) {
    const double frames = bars ? samplesPerTick * value * kTicksPerBar : value * kRate;
    // Casting NaN or infinity to an integer is undefined, so these end as 0 together with zero and
    // negative lengths.
    if (!std::isfinite(frames) || frames <= 0.0) return 0;
    return static_cast<std::int64_t>(std::trunc(frames));
}

// Runs at each showing, also when a refused export brings the form back, so the SoundIn choice
// follows the file's present state.
void TExportAsWaveForm::FormShow() {
    if (SWSoundIn* in = SoundInWithFile()) {
        InputFileRadioButton->SetEnabled(true);
        char text[64];
        std::snprintf(text, sizeof text, "%0.2f", in->duration.GetValue() / 1000.0);
        SoundInDurationLabel->SetCaption(std::string("SoundIn file duration is ") + text + " seconds");
    } else {
        // A file mode chosen earlier goes with its file.
        if (InputFileRadioButton->Checked()) {
            InputFileRadioButton->SetChecked(false);
            TimedSegmentRadioButton->SetChecked(true);
        }
        InputFileRadioButton->SetEnabled(false);
        SoundInDurationLabel->SetCaption("");
    }
    // Brings the units in line with the button now checked, since the branch above may have
    // changed it. When the unit is the same as before, bars_ keeps the numbers from being
    // converted again.
    PatternRadioButtonClick();
}

// bars_ records the unit the two fields hold at the moment. Values are converted only when that
// unit changes, so going from the timed to the file mode, or clicking the same button again,
// leaves them as they are.
void TExportAsWaveForm::PatternRadioButtonClick() {
    const double s = SamplesPerTick();
    if (PatternRadioButton->Checked()) {
        PreRollUnitsLabel->SetCaption("(bars)");
        RecordUnitsLabel->SetCaption("(bars)");
        SoundInDurationLabel->Hide();
        if (!bars_) {
            auto toBars = [&](double seconds) {
                // Cut to thousandths of a bar: at 918.75 samples per tick, 3 seconds are 132300 /
                // 88200 = 1.5 bars.
                return std::trunc(seconds * kRate * 1000.0 / (s * kTicksPerBar)) * 0.001;
            };
            PreRollNumberEdit->SetValue(toBars(PreRollNumberEdit->Value()));
            RecordNumberEdit->SetValue(toBars(RecordNumberEdit->Value()));
        }
        bars_ = true;
    } else {
        PreRollUnitsLabel->SetCaption("(seconds)");
        RecordUnitsLabel->SetCaption("(seconds)");
        SoundInDurationLabel->Show();
        if (bars_) {
            // Whole milliseconds, cut: at 918.75 samples per tick, 1 bar gives 88200 x 1000 /
            // 44100 = 2000.
            auto ms = [&](double bars) { return std::trunc(s * bars * kTicksPerBar * 1000.0 / kRate); };
            PreRollNumberEdit->SetValue(ms(PreRollNumberEdit->Value()) * 0.001);
            // The extra millisecond makes up for the cut. If a bar lasts 2000.7 ms, 1 bar would
            // become 2.000 seconds and return as 0.999 bars; as 2.001 seconds it returns as 1.000.
            // The pre-roll gets no such extra, and 0 stays 0.
            RecordNumberEdit->SetValue((ms(RecordNumberEdit->Value()) + 1.0) * 0.001);
        }
        bars_ = false;
    }
}

void TExportAsWaveForm::HelpButtonClick() { plat::Help().ShowContext(sw::help::kExportAsWave); }

// Returning without a modal result keeps the dialog alive for another try. mrOk ends it, whether
// the user dismissed the file dialog, the export failed or it succeeded, so mrOk does not tell the
// caller that a file was written.
void TExportAsWaveForm::ExportButtonClick() {
    SWDocument* doc = SWDocument::Instance();
    if (!doc) return;
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogKind::Save;
    request.title = "Save Pattern as...";
    request.filter = "Wave file (*.wav)|*.wav";
    request.defaultExt = "wav";
    request.fileName = GetLastExportDir() + "/Untitled.wav";
    request.options = plat::ofOverwritePrompt | plat::ofPathMustExist;
    Hide();
    const plat::FileDialogResult chosen = plat::FileDialogs().Run(request);
    if (!chosen.ok) {
        SetModalResult(mrOk);
        return;
    }
    plat::DiscardPendingMouseUp();
    SetLastExportDir(chosen.fileName);
    const std::string path = chosen.fileName;

    const double s = doc->GetSamplesPerTick();
    // Both lengths use one reading of the tempo and the unit in bars_. Only the record length goes
    // into the check below, so the pre-roll is not part of what is measured against the limits.
    const std::int64_t preRoll = FramesFor(PreRollNumberEdit->Value(), bars_, s);
    const std::int64_t record = FramesFor(RecordNumberEdit->Value(), bars_, s);

    // Refused before anything is rendered: the form is shown again with its settings, for
    // another length or another file.
    switch (SWExportRenderer::Check(path, record)) {
        case SWExportRenderer::Outcome::NoSpace:
            ShowRefusal("Not enough disk space",
                        "There is not enough space on the specified drive to export\nthe file. Reduce the export "
                        "duration or select another drive.\n\n" + path);
            Show();
            return;
        // At 44100 frames a second and four bytes a frame, 2^32 bytes last about 24347 seconds,
        // the 6 hours 45 minutes named in the text.
        case SWExportRenderer::Outcome::TooLarge:
            ShowRefusal("Sablewire",
                        "The export is too long for a wave file, which can hold at most 4 GB (about 6 hours 45 "
                        "minutes of stereo sound). Reduce the export duration.\n\n" + path);
            Show();
            return;
        default:
            break;
    }
    // So is a file that cannot be written (one the user made read-only among them).
    if (std::string reason; !SWSafeSave::MayReplace(path, reason)) {
        ShowSaveError(path, reason);
        Show();
        return;
    }

    if (ProgressForm) {
        ProgressForm->SetCaption("Exporting Wave File...");
        ProgressForm->Label1->SetCaption("Pre-rolling...");
        ProgressForm->Label2->SetCaption("");
        ProgressForm->Start();
    }
    Application->ProcessMessages();
    double fraction = 0.0;
    ProgressObserver observer(fraction);
    SWExportRenderer::Outcome outcome = SWExportRenderer::Outcome::WriteFailed;
    try {
        // SoundIn is looked up again instead of relying on the button alone: without a good file
        // at this moment, the run is not asked for a file export. The pre-roll and record lengths
        // are passed in every mode.
        outcome = SWExportRenderer::Run(*doc, path, preRoll, record, InputFileRadioButton->Checked() && SoundInWithFile(),
                                        observer);
    } catch (...) {
        // An exception must still take down the progress window and end the dialog before it
        // travels on; otherwise both would be left standing.
        if (ProgressForm) ProgressForm->Finish();
        SetModalResult(mrOk);
        throw;
    }
    if (ProgressForm) ProgressForm->Finish();
    SetModalResult(mrOk);
    // Only these two outcomes show a box, with the reason the observer kept; any other outcome
    // closes the dialog without a message from here.
    if (outcome == SWExportRenderer::Outcome::OpenFailed || outcome == SWExportRenderer::Outcome::WriteFailed)
        ShowSaveError(path, observer.Reason());
}
