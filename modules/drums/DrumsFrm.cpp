/*
 * Edits a drum pattern with one row per voice. Knobs and check boxes are bound to properties by
 * name, while the file buttons and the step grid read and write the processor's file and gates
 * arrays directly. Those two therefore need explicit repainting: AfterRefresh redraws both, and
 * each edit here redraws what it changed and then clears the current preset. Mouse and keyboard
 * edits of the grid meet in ToggleStep.
 */
#include "modules/drums/DrumsFrm.h"

#include "controls/KWDWKnob.h"
#include "core/patch/SWContraption.h"
#include "modules/common/EditorParts.h"
#include "modules/common/PatternBits.h"
#include "modules/common/SoundFileChooser.h"
#include "modules/drums/SWDrums.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Grids.h"
#include "platform/forms/Labels.h"

using editorparts::Add;
using editorparts::AddArrowButton;
using editorparts::AddKnob;
using editorparts::AddLabel;

namespace {
constexpr int kRows = SWDrums::kVoices;
constexpr int kSteps = SWDrums::kSteps;
}  // namespace

// The contraption is used at once to fetch its processor, so it must not be null, and that
// processor must be an SWDrums because the cast is unchecked.
TDrumsForm::TDrumsForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption), processor_(static_cast<SWDrums*>(contraption->GetProcessor())) {
    SetName("DrumsForm");
    SetCaption("Drums");
    SetClientWidth(542);
    SetClientHeight(164);

    Label20 = AddLabel(*this, "Volume:", 3, 31);
    MasterVolumeKnob = AddKnob(*this, 50, 21, 1.0);
    for (int i = 0; i < kRows; ++i) {
        VolumeKnobs[size_t(i)] = AddKnob(*this, 105 + 55 * i, 21, 1.0);
        AddLabel(*this, std::to_string(i + 1), 96 + 55 * i, 32);
    }
    MuteCheckBox = Add<TCheckBox>(*this, "MuteCheckBox", 5, 45, 45, 13);
    MuteCheckBox->SetCaption("Mute");
    Gate12Checkbox = Add<TCheckBox>(*this, "Gate12Checkbox", 370, 35, 78, 17);
    Gate12Checkbox->SetCaption("Gate 1 && 2");
    Label19 = AddLabel(*this, "Reframe:", 453, 37);
    ReframeLeftButton = AddArrowButton(*this, this, '3', 504, 35, 18, 17, [this](TObject*) { Reframe(true); });
    ReframeRightButton = AddArrowButton(*this, this, '4', 522, 35, 18, 17, [this](TObject*) { Reframe(false); });

    Panel1 = Add<TPanel>(*this, "Panel1", 3, 56, 540, 106);
    // Eight beat marks 48 pixels apart, counted 1 to 4 twice: k = 5 reads "| 2" at x = 391.
    for (int k = 0; k < 8; ++k) {
        TLabel* beat = AddLabel(*this, "| " + std::to_string(k % 4 + 1), 151 + 48 * k, 1);
        beat->SetParent(Panel1);
        beat->Font().SetStyle(fsBold);
    }
    for (int i = 0; i < kRows; ++i) {
        const int top = 16 + 17 * i;
        AddLabel(*this, std::to_string(i + 1), 0, top + 2)->SetParent(Panel1);
        MuteCheckBoxes[size_t(i)] =
            Add<TCheckBox>(*this, Panel1, "Mute" + std::to_string(i) + "CheckBox", 15, top, 15, 17);
        TButton* b = Add<TButton>(*this, Panel1, "FileButton" + std::to_string(i), 32, top, 116, 17);
        b->SetCaption("[ empty ]");
        b->Tag = i;
        // The row is captured by value, so each button keeps its own voice after the loop has
        // moved on.
        b->OnClick = [this, i](TObject*) { FileButtonClick(i); };
        FileButtons[size_t(i)] = b;
    }
    SequenceDrawGrid = Add<TDrawGrid>(*this, Panel1, "SequenceDrawGrid", 151, 14, 387, 88);
    SequenceDrawGrid->SetColCount(kSteps);
    SequenceDrawGrid->SetRowCount(kRows);
    SequenceDrawGrid->SetDefaultColWidth(11);
    SequenceDrawGrid->SetDefaultRowHeight(16);
    SequenceDrawGrid->OnDrawCell = [this](TObject*, int col, int row, const TRect& r, TGridDrawState) {
        SequenceDrawGridDrawCell(col, row, r);
    };
    SequenceDrawGrid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
        SequenceDrawGridMouseDown(x, y);
    };
    SequenceDrawGrid->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) { SequenceDrawGridKeyDown(key); };

    BindKnob(MasterVolumeKnob, "Volume", 0);
    for (int i = 0; i < kRows; ++i) BindKnob(VolumeKnobs[size_t(i)], "Volume_" + std::to_string(i), 0);
    BindCheckBox(Gate12Checkbox, "Gate0And1", true, 0);
    BindCheckBox(MuteCheckBox, "Mute", true, 0);
    // Checked is playing.
    for (int i = 0; i < kRows; ++i) BindCheckBox(MuteCheckBoxes[size_t(i)], "Mutes_" + std::to_string(i), false, 0);
}

// Cuts the last four characters, whatever they are, and keeps at most the last 16 of the rest:
// "kits/acoustic/snare01.wav" gives "...acoustic/snare01".
std::string TDrumsForm::FileButtonCaption(const std::string& stored) {
    if (stored.empty()) return "[ empty ]";
    // A name from a document may be shorter than an extension: it shows whole.
    std::string name = stored.size() > 4 ? stored.substr(0, stored.size() - 4) : stored;
    if (name.size() > 16) name = "..." + name.substr(name.size() - 16);
    return name;
}

void TDrumsForm::ShowFileButton(int voice) {
    const std::string& stored = processor_->file[size_t(voice)].GetValue();
    TButton& button = *FileButtons[size_t(voice)];
    // Asked for with an empty name, this yields only the mark or nothing, so the mark can count
    // towards the width without ever being shortened.
    const std::string mark = MarkMissingSoundFile("", stored);
    std::string name = FileButtonCaption(stored);
    // The end of a name and the missing-file mark always show: a caption too
    // wide for the button loses characters after its "..." instead.
    TCanvas& c = button.Canvas();
    // The canvas must have the button's font before anything is measured, or the widths would
    // belong to other text.
    c.Font().Assign(button.Font());
    const int room = button.CaptionRect().Width();
    if (!stored.empty() && c.TextWidth(name + mark) > room) {
        // Dots already put there by FileButtonCaption come off first, so they are not doubled.
        // Characters then go from the front, and at least one stays even when it does not fit.
        std::string tail = name.rfind("...", 0) == 0 ? name.substr(3) : name;
        while (tail.size() > 1 && c.TextWidth("..." + tail + mark) > room) tail.erase(0, 1);
        name = "..." + tail;
    }
    // A file name shows as it is, "&" included.
    button.SetCaption(plat::EscapeAccelerators(name) + mark);
}

// File names and patterns have no bound control, so they are brought up to date here.
void TDrumsForm::AfterRefresh() {
    for (int i = 0; i < kRows; ++i) ShowFileButton(i);
    SequenceDrawGrid->Invalidate();
}

// A cancelled dialog leaves the file, the caption and the preset as they were.
void TDrumsForm::FileButtonClick(int voice) {
    const std::optional<std::string> chosen = ChooseSoundFile(processor_->file[size_t(voice)].GetValue());
    if (!chosen) return;
    processor_->file[size_t(voice)].SetValue(*chosen);  // loaded at the processor's next block
    ShowFileButton(voice);
    ClearCurrentPreset();
}

void TDrumsForm::SequenceDrawGridDrawCell(int col, int row, const TRect& rect) {
    TCanvas& c = SequenceDrawGrid->Canvas();
    c.Brush().SetColor(patternbits::Has(processor_->gates[size_t(row)].GetValue(), col) ? clBlack : clWhite);
    // The cell is filled one pixel in from each side, which keeps neighbouring black steps apart.
    c.FillRect(rect.Inflated(-1, -1));
}

void TDrumsForm::ToggleStep(int col, int row) {
    // This check comes before the row is used as an index into gates; a position outside the grid
    // changes nothing.
    if (col < 0 || col >= kSteps || row < 0 || row >= kRows) return;
    MGIntProperty& pattern = processor_->gates[size_t(row)];
    // The processor reads the pattern at every tick: the step acts from its next turn.
    pattern.SetValue(patternbits::Toggle(pattern.GetValue(), col));
    SequenceDrawGrid->InvalidateCell(col, row);
    ClearCurrentPreset();
}

void TDrumsForm::SequenceDrawGridMouseDown(int x, int y) {
    int col, row;
    SequenceDrawGrid->MouseToCell(x, y, col, row);
    ToggleStep(col, row);
}

void TDrumsForm::SequenceDrawGridKeyDown(std::uint16_t& key) {
    // Other keys pass through unchanged; space toggles the cell the grid has selected.
    if (key != VK_SPACE) return;
    ToggleStep(SequenceDrawGrid->Col(), SequenceDrawGrid->Row());
}

void TDrumsForm::Reframe(bool earlier) {
    // All rows turn by the same step in the same direction, so the voices keep their timing
    // against each other. Each row turns within kSteps.
    for (MGIntProperty& pattern : processor_->gates)
        pattern.SetValue(earlier ? patternbits::RotateEarlier(pattern.GetValue(), kSteps)
                                 : patternbits::RotateLater(pattern.GetValue(), kSteps));
    SequenceDrawGrid->Invalidate();
    ClearCurrentPreset();
}
