/*
 * Builds the bass-line editor and turns clicks, keys and buttons into property writes on the
 * processor. The constructor creates the controls, hooks their handlers and last binds the knobs
 * and the mute box to properties by name. Waveform and pattern have no such binding: their
 * handlers write straight to the processor and repaint the grid, and AfterRefresh shows them again
 * after a change from elsewhere. The pattern lives in the processor alone, as one bit mask each
 * for gates, accents and ties and one signed byte per note, so each paint reads it afresh.
 */
#include "modules/bassline/BasslineFrm.h"

#include <cmath>
#include <string>

#include "app/EditorValues.h"
#include "app/PianoNotesFrm.h"
#include "controls/KWDWKnob.h"
#include "core/patch/SWContraption.h"
#include "core/signal/MGNoise.h"
#include "modules/bassline/SWBassline.h"
#include "modules/common/EditorParts.h"
#include "modules/common/PatternBits.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Grids.h"
#include "platform/forms/Labels.h"
#include "platform/forms/Menus.h"
#include "platform/forms/PaintBox.h"
#include "platform/forms/SpeedButton.h"

using editorparts::Add;
using editorparts::AddArrowButton;
using editorparts::AddFixedLabel;
using editorparts::AddKnob;
using editorparts::AddLabel;

namespace {

constexpr int kSteps = SWBassline::kSteps;

// One period of each waveform, for the speed buttons.
void DrawWaveGlyph(TBitmap& glyph, bool square) {
    glyph.SetSize(16, 12);
    TCanvas& c = glyph.Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect({0, 0, 16, 12});
    c.Pen().SetColor(clBlack);
    if (square) {
        const TPoint wave[] = {{1, 10}, {1, 2}, {8, 2}, {8, 10}, {15, 10}, {15, 2}};
        c.Polyline(wave);
    } else {
        const TPoint wave[] = {{1, 10}, {8, 2}, {8, 10}, {15, 2}, {15, 10}};
        c.Polyline(wave);
    }
}

// The editor's draws: v(x) of a generator state x, and the generator's step.
double Draw(std::uint32_t x) { return static_cast<double>((x >> 16) & 0x7fffu) / 32768.0; }
// Unsigned overflow wraps modulo 2^32, and the generator depends on that. Draw above keeps bits 16
// to 30, so its result runs from 0 to 32767/32768 and never reaches 1.
std::uint32_t Next(std::uint32_t x) { return x * 1103515245u + 12345u; }

}  // namespace

MGNoise& TBasslineForm::RandomSource() {
    static MGNoise noise(0.0, 1.0);
    return noise;
}

// The cast is unchecked, so the contraption must carry an SWBassline. The handlers use this raw
// pointer, so the processor has to outlive them.
TBasslineForm::TBasslineForm(TComponent* owner, SWContraption* contraption)
    : TContraptionForm(owner, contraption), processor_(static_cast<SWBassline*>(contraption->GetProcessor())) {
    SetName("BasslineForm");
    SetCaption("kw303");
    SetClientWidth(542);
    SetClientHeight(133);
    // The generator is shared, so opening another editor also changes what the editors already
    // open draw next.
    RandomSource().seed = MGNoise::TimeSeed();

    MuteCheckBox = Add<TCheckBox>(*this, "MuteCheckBox", 5, 20, 50, 17);
    MuteCheckBox->SetCaption("Mute");
    SawSpeedButton = Add<TSpeedButton>(*this, "SawSpeedButton", 14, 40, 22, 22);
    SquareSpeedButton = Add<TSpeedButton>(*this, "SquareSpeedButton", 36, 40, 22, 22);
    // Sharing one non-zero group makes the two buttons exclude each other: pressing one down
    // releases the other.
    SawSpeedButton->SetGroupIndex(1);
    SquareSpeedButton->SetGroupIndex(1);
    SawSpeedButton->SetDown(true);
    DrawWaveGlyph(SawSpeedButton->Glyph(), false);
    DrawWaveGlyph(SquareSpeedButton->Glyph(), true);
    SawSpeedButton->OnClick = [this](TObject*) { processor_->waveform.SetValue(0); };
    SquareSpeedButton->OnClick = [this](TObject*) { processor_->waveform.SetValue(1); };

    // Each entry holds the address of a knob field, so the loop below can both create the knob and
    // store it in the form.
    const struct {
        KWDWKnob** knob;
        const char* name;
        const char* label;
        int left, top;
    } knobs[] = {{&VolumeKnob, "VolumeKnob", "Volume", 75, 35},
                 {&CutoffKnob, "CutoffKnob", "Cutoff", 135, 35},
                 {&ResonanceKnob, "ResonanceKnob", "Resonance", 195, 35},
                 {&EnvModKnob, "EnvModKnob", "Env mod", 255, 35},
                 {&AccentKnob, "AccentKnob", "Accent", 315, 35},
                 {&DecayKnob, "DecayKnob", "Decay", 375, 35},
                 {&OverdriveKnob, "OverdriveKnob", "Overdrive", 435, 35},
                 {&LFORateKnob, "LFORateKnob", "LFO Rate", 495, 35},
                 {&LFODepthKnob, "LFODepthKnob", "LFO Depth", 495, 90}};
    for (const auto& k : knobs) {
        *k.knob = AddKnob(*this, k.name, k.left, k.top, 1.0);
        AddFixedLabel(*this, k.label, k.left - 12, k.top - 14, 59, taCenter);
    }

    const struct {
        const char* text;
        int top;
    } rows[] = {{"On/Off", 66}, {"Accent", 78}, {"Ties", 90}, {"Notes", 110}};
    for (const auto& r : rows) AddLabel(*this, r.text, 2, r.top);
    // Beat marks over steps 1, 5, 9 and 13: 92 pixels are four columns of 22 plus a one-pixel line
    // each. A new column width needs a new spacing here.
    for (int k = 0; k < 4; ++k)
        AddLabel(*this, "| " + std::to_string(k + 1), 54 + 92 * k, 70);
    AddLabel(*this, "Reframe:", 428, 82);

    GridTagLines = Add<TPaintBox>(*this, "GridTagLines", 22, 67, 41, 49);
    GridTagLines->OnPaint = [this](TObject*) { DrawTagLines(); };
    SequenceDrawGrid = Add<TDrawGrid>(*this, "SequenceDrawGrid", 54, 83, 372, 49);
    SequenceDrawGrid->SetColCount(kSteps);
    SequenceDrawGrid->SetRowCount(4);
    SequenceDrawGrid->SetDefaultColWidth(22);
    SequenceDrawGrid->SetDefaultRowHeight(8);
    SequenceDrawGrid->SetRowHeights(kNotesRow, 17);
    SequenceDrawGrid->OnDrawCell = [this](TObject*, int col, int row, const TRect& r, TGridDrawState) {
        SequenceDrawGridDrawCell(col, row, r);
    };
    SequenceDrawGrid->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
        SequenceDrawGridMouseDown(x, y);
    };
    SequenceDrawGrid->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int x, int y) {
        SequenceDrawGridMouseUp(x, y);
    };
    SequenceDrawGrid->OnKeyDown = [this](TObject*, std::uint16_t& key, TShiftState) { SequenceDrawGridKeyDown(key); };

    ReframeLeftButton = AddArrowButton(*this, this, '3', 428, 95, 21, 16, [this](TObject*) { Reframe(true); });
    ReframeRightButton = AddArrowButton(*this, this, '4', 449, 95, 21, 16, [this](TObject*) { Reframe(false); });
    TransposeButton = Add<TButton>(*this, "TransposeButton", 428, 115, 21, 16);
    TransposeButton->SetCaption("+/-");
    TransposeButton->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int, int) {
        TransposeButtonMouseDown();
    };
    TransposePopup = new TPopupMenu(this);
    TransposePopup->SetName("TransposePopup");
    for (int i = 0; i < 24; ++i) {
        const int amount = i < 12 ? -(i + 1) : 24 - i;  // -1 .. -12, then +12 .. +1
        auto* item = new TMenuItem(TransposePopup);
        item->SetCaption(amount < 0 ? std::to_string(amount) : "+" + std::to_string(amount));
        // The amount is read back from the caption, where "+7" gives 7 and "-12" gives -12, so the
        // captions must stay plain numbers.
        item->OnClick = [this, item](TObject*) { N11Click(std::stoi(item->Caption())); };
        TransposePopup->Items().Add(item);
    }
    RandomizeNotesButton = Add<TButton>(*this, "RandomizeNotesButton", 455, 115, 37, 16);
    RandomizeNotesButton->SetCaption("Rand");
    RandomizeNotesButton->OnClick = [this](TObject*) { RandomizeNotesButtonClick(); };
    FormCreate();

    // The names must match those that SWBassline::GetPropertyTable registers. Binding comes last
    // because it needs the controls to exist.
    BindKnob(VolumeKnob, "Volume", 0);
    BindKnob(CutoffKnob, "CutoffFreq", 0);
    BindKnob(ResonanceKnob, "Resonance", 0);
    BindKnob(EnvModKnob, "EnvMod", 0);
    BindKnob(DecayKnob, "Decay", 0);
    BindKnob(AccentKnob, "Accent", 0);
    BindKnob(OverdriveKnob, "Overdrive", 0);
    BindKnob(LFORateKnob, "LFORate", 0);
    BindKnob(LFODepthKnob, "LFODepth", 0);
    BindCheckBox(MuteCheckBox, "Mute", true, 0);
}

void TBasslineForm::FormCreate() { GridTagLines->SetColor(clBtnFace); }

void TBasslineForm::DrawTagLines() {
    // From each row's label to its row of the grid.
    TCanvas& c = GridTagLines->Canvas();
    c.Pen().SetColor(clBtnShadow);
    const int fromY[4] = {5, 17, 29, 49 - 6};
    for (int row = 0; row < 4; ++row) {
        const TRect cell = SequenceDrawGrid->CellRect(0, row);
        // Moves the middle of the cell from grid coordinates to those of the paint box. With the
        // grid at 83, the box at 67 and a first row from 0 to 8, the line ends at 83 + 2 + 4 - 67
        // = 22.
        const int toY = SequenceDrawGrid->Top() + 2 + (cell.Top + cell.Bottom) / 2 - GridTagLines->Top();
        c.MoveTo(row == kNotesRow ? 14 : 20, fromY[row]);
        c.LineTo(28, toY);
        c.LineTo(GridTagLines->Width(), toY);
    }
}

// Any waveform other than 0 shows as square, the same split the processor makes when it picks its
// table.
void TBasslineForm::AfterRefresh() {
    (processor_->waveform.GetValue() == 0 ? SawSpeedButton : SquareSpeedButton)->SetDown(true);
    SequenceDrawGrid->Invalidate();
}

// Every row other than gates and accents ends up at the ties, the notes row included, so callers
// must sort out the notes row first.
MGIntProperty& TBasslineForm::MaskOfRow(int row) {
    return row == kGatesRow ? processor_->gates : row == kAccentsRow ? processor_->accents : processor_->ties;
}

int TBasslineForm::NoteOfStep(int step) const { return processor_->NoteOfStep(step); }

// Steps 0 to 7 lie in notes0 and 8 to 15 in notes1: step 11 is index 3 of notes1. The key is
// narrowed to a signed byte, so it must not exceed 127.
void TBasslineForm::SetNoteOfStep(int step, int key) {
    MG8CharsProperty& notes = step < 8 ? processor_->notes0 : processor_->notes1;
    notes.SetAt(step % 8, static_cast<std::int8_t>(key));
}

void TBasslineForm::SequenceDrawGridDrawCell(int col, int row, const TRect& rect) {
    TCanvas& c = SequenceDrawGrid->Canvas();
    if (row != kNotesRow) {
        c.Brush().SetColor(patternbits::Has(MaskOfRow(row).GetValue(), col) ? clBlack : clWhite);
        c.FillRect(rect.Inflated(-1, -1));
        return;
    }
    c.Brush().SetColor(clWhite);
    c.FillRect(rect);
    // Zero shows as "off" as well, since HandleTick starts no note for it.
    const int note = NoteOfStep(col);
    // A byte that reads negative is a rest, as the processor plays it.
    TRect text = rect;
    c.Font().Assign(SequenceDrawGrid->Font());
    c.DrawText(note >= 1 ? NoteName(note) : "off", text, DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
}

void TBasslineForm::ToggleStep(int col, int row) {
    // Keeps the bit index within the 16 steps when a click misses the cells, and turns away the
    // notes row, which has no mask. Mouse and space bar both rely on this check.
    if (col < 0 || col >= kSteps || row < 0 || row >= kNotesRow) return;
    MGIntProperty& mask = MaskOfRow(row);
    mask.SetValue(patternbits::Toggle(mask.GetValue(), col));
    SequenceDrawGrid->InvalidateCell(col, row);
}

void TBasslineForm::SequenceDrawGridMouseDown(int x, int y) {
    int col, row;
    SequenceDrawGrid->MouseToCell(x, y, col, row);
    ToggleStep(col, row);
}

void TBasslineForm::SequenceDrawGridKeyDown(std::uint16_t& key) {
    if (key == VK_SPACE) ToggleStep(SequenceDrawGrid->Col(), SequenceDrawGrid->Row());
}

void TBasslineForm::SequenceDrawGridMouseUp(int x, int y) {
    int col, row;
    SequenceDrawGrid->MouseToCell(x, y, col, row);
    // Only the place of the release counts; where the button went down is not remembered. The mask
    // rows were already dealt with at mouse down.
    if (row != kNotesRow) return;
    const TPoint at = SequenceDrawGrid->ClientToScreen({x, y});
    const int key = ShowNotePicker(at.x, at.y, NoteOfStep(col), 12, 65);
    // Zero, the value of an "off" step, also ends here, so the picker cannot store a rest.
    if (key < 1) return;  // cancelled
    SetNoteOfStep(col, key);
    SequenceDrawGrid->InvalidateCell(col, row);
}

// Masks and notes must turn by the same step in the same direction, or gates, accents and ties
// would land on other notes.
void TBasslineForm::Reframe(bool earlier) {
    for (MGIntProperty* mask : {&processor_->gates, &processor_->accents, &processor_->ties})
        mask->SetValue(earlier ? patternbits::RotateEarlier(mask->GetValue(), kSteps)
                               : patternbits::RotateLater(mask->GetValue(), kSteps));
    // The notes are copied first because the next loop overwrites them in place; reading from the
    // processor there would pick up notes already moved.
    std::array<int, kSteps> notes;
    for (int s = 0; s < kSteps; ++s) notes[size_t(s)] = NoteOfStep(s);
    // Each step takes its neighbour's note, wrapping at the ends: earlier gives step 15 the note
    // of step 0, later gives step 0 the note of step 15. Adding kSteps before subtracting 1 keeps
    // the index from going negative.
    for (int s = 0; s < kSteps; ++s)
        SetNoteOfStep(s, notes[size_t(earlier ? (s + 1) % kSteps : (s + kSteps - 1) % kSteps)]);
    SequenceDrawGrid->Invalidate();
}

void TBasslineForm::TransposeButtonMouseDown() {
    const TPoint at = TransposeButton->ClientToScreen({0, 0});
    // Popup takes screen coordinates, so the menu opens at the button's top left corner.
    TransposePopup->Popup(at.x, at.y);
}

void TBasslineForm::N11Click(int amount) {
    for (int s = 0; s < kSteps; ++s) {
        const int moved = NoteOfStep(s) + amount;
        // Each step is tested alone: with -12, a 36 becomes 24 while a 5 would become -7 and stays
        // 5. So near the limits the intervals of the pattern can change.
        if (moved >= 0 && moved <= 127) SetNoteOfStep(s, moved);
    }
    SequenceDrawGrid->Invalidate();
}

void TBasslineForm::RandomizeNotesButtonClick() {
    MGNoise& noise = RandomSource();
    // The loop changes local copies, and each mask property is written once at the end instead of
    // once per step.
    std::int32_t gates = processor_->gates.GetValue(), ties = processor_->ties.GetValue(),
                 accents = processor_->accents.GetValue();
    // Toggles only when the bit differs from the wanted state, so the old pattern has no influence
    // on the new one.
    auto set = [](std::int32_t& mask, int step, bool on) {
        if (patternbits::Has(mask, step) != on) mask = patternbits::Toggle(mask, step);
    };
    for (int s = 0; s < kSteps; ++s) {
        // Three successive states serve one step: x for the gate, the next for note and tie, the
        // one after for the accent. Gates come on for about 10 in 15 steps, ties for 3, accents
        // for 5. Notes run from 20 to 43. A tie needs a draw below 0.2, and 20 + 24 * 0.2 is 24.8,
        // so a tied step gets a note from 20 to 24.
        const std::uint32_t x = noise.seed;
        // The note and the tie share one draw, as they always have.
        SetNoteOfStep(s, static_cast<int>(20 + 24 * Draw(Next(x))));
        set(gates, s, 15 * Draw(x) < 10);
        set(ties, s, 15 * Draw(Next(x)) < 3);
        set(accents, s, 15 * Draw(Next(Next(x))) < 5);
        // Moves past all three states used, so the next step starts on a fresh one.
        noise.seed = Next(Next(Next(x)));
    }
    processor_->gates.SetValue(gates);
    processor_->ties.SetValue(ties);
    processor_->accents.SetValue(accents);
    SequenceDrawGrid->Invalidate();
}
