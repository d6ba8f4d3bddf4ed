/*
 * Builds the settings dialog in code and moves settings between its controls and the real-time
 * engine. FormCreate fills the device lists once; FormShow loads the engine's current state into
 * the controls and into the form's own device indices. Edits change only those copies and enable
 * Apply, and ApplyButtonClick writes them to the engine with the audio stopped. Each audio page
 * has a grid of ports and one floating combo box, which PlaceDeviceBox lays over the selected row
 * and ActiveControlChanged hides when the focus goes elsewhere. Without an engine, loading and
 * applying do nothing.
 */
#include "app/SettingsFrm2.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

#include "app/AudioStart.h"
#include "app/EngineModule.h"
#include "app/HelpContexts.h"
#include "app/MainFrm.h"
#include "app/SelectDirectoryFrm.h"
#include "app/SoundFilePaths.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ActiveControl.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/Labels.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/Memo.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/StringGrid.h"
#include "platform/seams/help.h"
#include "platform/seams/messages.h"

TSettingsForm* SettingsForm = nullptr;

namespace {
// Indexed by port number, so the order must match the engine's ports. The leading space matches
// the one DeviceCellText puts before device names.
const char* const kOutputPorts[] = {" SoundOut", " AuxOut1", " AuxOut2", " AuxOut3",
                                    " AuxOut4",  " AuxOut5", " AuxOut6", " AuxOut7"};
const char* const kInputPorts[] = {" SoundIn", " AuxIn1", " AuxIn2", " AuxIn3",
                                   " AuxIn4",  " AuxIn5", " AuxIn6", " AuxIn7"};

template <class T>
T* Make(TComponent* owner, TWinControl* parent, const char* name, int left, int top, int width, int height) {
    auto* c = new T(owner);
    c->SetName(name);
    c->SetParent(parent);
    c->SetBounds(left, top, width, height);
    return c;
}

TLabel* MakeLabel(TComponent* owner, TWinControl* parent, const char* caption, int left, int top) {
    auto* l = new TLabel(owner);
    l->SetParent(parent);
    l->SetLeft(left);
    l->SetTop(top);
    l->SetCaption(caption);
    return l;
}

// An index outside the list falls back to 0: with 3 devices, both -1 and 5 give 0. An empty list
// also gives 0, so callers cannot take the result as a valid index.
int Clamped(int index, int count) { return index >= 0 && index < count ? index : 0; }

// The result runs parallel to the device names, so one device index serves both lists.
std::vector<int> ChannelCounts(const KWWaveStream& stream, bool output) {
    const auto& names = output ? stream.OutputDeviceNames() : stream.InputDeviceNames();
    std::vector<int> counts;
    for (int i = 0; i < static_cast<int>(names.size()); ++i)
        counts.push_back(output ? stream.GetOutputDeviceChannelCount(i) : stream.GetInputDeviceChannelCount(i));
    return counts;
}
}  // namespace

TSettingsForm::TSettingsForm(TComponent* owner) : TForm(owner) {
    BeginLoading();
    SetName("SettingsForm");
    SetCaption("Sablewire Settings");
    SetBorderStyle(bsDialog);
    SetBorderIcons(biSystemMenu);
    // 24 pixels wider than laid out (the pages, their groups and the memo
    // with it): the buffer labels and the memo's lines show whole.
    SetClientWidth(402);
    SetClientHeight(423);
    SetPosition(poScreenCenter);
    OnShow = [this](TObject*) { FormShow(); };
    // The screen has a single focus-change handler, so this form borrows it while active and keeps
    // the previous one. Without the flag, a second activation would save the form's own handler as
    // the previous one and lose the original.
    OnActivate = [this](TObject*) {
        if (focusHandlerInstalled_) return;
        savedFocusHandler_ = Screen().OnActiveControlChange;
        Screen().OnActiveControlChange = [this](TObject*) { ActiveControlChanged(); };
        focusHandlerInstalled_ = true;
    };
    // Hands the handler back, so that focus changes in other windows no longer reach this form.
    OnDeactivate = [this](TObject*) {
        if (!focusHandlerInstalled_) return;
        Screen().OnActiveControlChange = savedFocusHandler_;
        savedFocusHandler_ = nullptr;
        focusHandlerInstalled_ = false;
    };

    PageControl1 = Make<TPageControl>(this, this, "PageControl1", 8, 8, 386, 370);
    PageControl1->SetTabWidth(80);
    auto page = [&](const char* name, const char* caption) {
        auto* p = new TTabSheet(this);
        p->SetName(name);
        p->SetPageControl(PageControl1);
        p->SetCaption(caption);
        return p;
    };
    OutputTabSheet = page("OutputTabSheet", "Audio Output");
    InputTabSheet = page("InputTabSheet", "Audio Input");
    MidiTabSheet = page("MidiTabSheet", "MIDI && Sync");
    DirectoriesTabSheet = page("DirectoriesTabSheet", "Directories");

    const std::vector<std::string> sizes = {"2048", "4096", "8192", "16384", "32768", "65536"};
    const std::vector<std::string> counts = {"2", "3", "4", "5", "6", "7", "8"};
    // Builds either audio page from the same layout. The output flag picks the names and captions
    // and, at the end, which set of members receives the new controls, so it must run once for
    // each direction before any handler uses those members.
    auto audioPage = [&](TTabSheet* sheet, bool output) {
        auto* group = Make<TGroupBox>(this, sheet, output ? "OutputGroupBox" : "InputGroupBox", 8, 8, 362, 320);
        group->SetCaption(output ? "Output Device" : "Input Devices");
        MakeLabel(this, group, "Devices:", 12, 20);
        // Two pixels taller than laid out, so that all eight ports show whole
        // inside the grid's border and it needs no scroll bar.
        auto* grid = Make<TStringGrid>(this, group, output ? "OutputGrid" : "InputGrid", 12, 38, 250, 163);
        grid->SetColCount(2);
        grid->SetRowCount(kPorts);
        grid->SetDefaultRowHeight(19);
        grid->SetColWidths(0, 69);
        grid->SetColWidths(1, 177);
        grid->SetColor(clBtnFace);
        for (int p = 0; p < kPorts; ++p) grid->SetCells(0, p, output ? kOutputPorts[p] : kInputPorts[p]);
        // One combo box serves all rows of the grid. It starts hidden and outside the visible area
        // until PlaceDeviceBox moves it over a cell.
        auto* device = Make<TComboBox>(this, group, output ? "OutputDeviceComboBox" : "InputDeviceComboBox", -1000,
                                       38, 177, 21);
        device->Hide();
        MakeLabel(this, group, "Buffer size (bytes):", 12, 214);
        // The buffer combo boxes stand right of their longest label and are
        // as wide as "65536" needs, so that "( Total latency = 2972 ms )"
        // fits beside them.
        auto* size = Make<TComboBox>(this, group, output ? "OutBufferSizeComboBox" : "InBufferSizeComboBox", 158, 210,
                                     64, 21);
        size->SetItems(sizes);
        auto* duration = MakeLabel(this, group, "", 228, 214);
        MakeLabel(this, group, "Number of buffers per device:", 12, 242);
        auto* count = Make<TComboBox>(this, group, output ? "OutBufferCountComboBox" : "InBufferCountComboBox", 158,
                                      238, 64, 21);
        count->SetItems(counts);
        auto* latency = MakeLabel(this, group, "", 228, 242);
        // UpdateBufferLabels reads the boxes of both pages, so this handler must not fire before
        // the second page has been built.
        for (TComboBox* b : {size, count})
            b->OnChange = [this](TObject*) {
                UpdateBufferLabels();
                ApplyButton->SetEnabled(true);
            };
        // Moving to another row takes the combo box along. The flag is captured by value because
        // the handler outlives this lambda's call.
        grid->OnSelectCell = [this, output](TObject*, int, int row, bool&) { PlaceDeviceBox(output, row); };
        if (output) {
            OutputGrid = grid;
            OutputDeviceComboBox = device;
            OutBufferSizeComboBox = size;
            OutBufferCountComboBox = count;
            OutBufferDurationLabel = duration;
            OutLatencyLabel = latency;
            device->OnChange = [this](TObject*) { OutputDeviceComboBoxChange(); };
        } else {
            InputGrid = grid;
            InputDeviceComboBox = device;
            InBufferSizeComboBox = size;
            InBufferCountComboBox = count;
            InBufferDurationLabel = duration;
            InLatencyLabel = latency;
            device->OnChange = [this](TObject*) { InputDeviceComboBoxChange(); };
        }
        return group;
    };
    TGroupBox* outGroup = audioPage(OutputTabSheet, true);
    OverdriveCheckBox = Make<TCheckBox>(this, outGroup, "OverdriveCheckBox", 12, 272, 120, 17);
    OverdriveCheckBox->SetCaption("Overdrive");
    // The box itself holds the new state until ApplyButtonClick reads it.
    OverdriveCheckBox->OnClick = [this](TObject*) { ApplyButton->SetEnabled(true); };
    audioPage(InputTabSheet, false);

    auto* midiGroup = Make<TGroupBox>(this, MidiTabSheet, "MidiGroupBox", 8, 8, 362, 120);
    midiGroup->SetCaption("MIDI Devices");
    MakeLabel(this, midiGroup, "MIDI Controllers Device:", 12, 24);
    MidiControllersDeviceComboBox = Make<TComboBox>(this, midiGroup, "MidiControllersDeviceComboBox", 12, 40, 310, 21);
    MakeLabel(this, midiGroup, "MIDI Sync Device:", 12, 70);
    MidiSyncDeviceComboBox = Make<TComboBox>(this, midiGroup, "MidiSyncDeviceComboBox", 12, 86, 310, 21);
    MidiControllersDeviceComboBox->OnChange = [this](TObject*) {
        // Item 0 is "(None)", so the device index is one less than the item: item 3 is device 2,
        // and item 0 gives -1, no device.
        midiControllersDevice_ = MidiControllersDeviceComboBox->ItemIndex() - 1;
        ApplyButton->SetEnabled(true);
    };
    MidiSyncDeviceComboBox->OnChange = [this](TObject*) {
        midiSyncDevice_ = MidiSyncDeviceComboBox->ItemIndex() - 1;
        ApplyButton->SetEnabled(true);
    };

    auto* dirGroup = Make<TGroupBox>(this, DirectoriesTabSheet, "DirectoriesGroupBox", 8, 8, 362, 220);
    dirGroup->SetCaption("Soundfile Directories");
    DirectoriesListBox = Make<TListBox>(this, dirGroup, "DirectoriesListBox", 12, 24, 230, 180);
    AddButton = Make<TButton>(this, dirGroup, "AddButton", 252, 24, 75, 25);
    AddButton->SetCaption("Add...");
    AddButton->OnClick = [this](TObject*) { AddButtonClick(); };
    RemoveButton = Make<TButton>(this, dirGroup, "RemoveButton", 252, 56, 75, 25);
    RemoveButton->SetCaption("Remove");
    RemoveButton->OnClick = [this](TObject*) { RemoveButtonClick(); };
    Memo1 = Make<TMemo>(this, DirectoriesTabSheet, "Memo1", 8, 236, 362, 90);
    Memo1->SetBorderStyle(bsNone);
    Memo1->SetReadOnly(true);
    Memo1->SetColor(clBtnFace);
    Memo1->SetCursor(crArrow);
    Memo1->SetTabStop(false);
    Memo1->SetLines({"Soundfiles referenced within Sablewire documents are stored in ",
                     "relative form if they are contained within directories or sub-directories ",
                     "of either: the directory the Sablewire document is contained in, the ",
                     "directories listed above, or the Sablewire application directory. ",
                     "Files are also searched for in that order."});

    auto button = [&](const char* name, const char* caption, int left) {
        auto* b = Make<TButton>(this, this, name, left, 390, 75, 25);
        b->SetCaption(caption);
        return b;
    };
    HelpButton = button("HelpButton", "&Help", 8);
    HelpButton->OnClick = [](TObject*) { plat::Help().ShowContext(sw::help::kSettings); };
    OkButton = button("OkButton", "OK", 158);
    OkButton->SetDefault(true);
    OkButton->OnClick = [this](TObject*) { OkButtonClick(); };
    CancelButton = button("CancelButton", "Cancel", 238);
    CancelButton->SetCancel(true);
    CancelButton->SetModalResult(mrCancel);
    ApplyButton = button("ApplyButton", "Apply", 318);
    ApplyButton->OnClick = [this](TObject*) { ApplyButtonClick(); };
    // The memo is only there to be read, so it passes the focus on when clicked.
    Memo1->OnEnter = [this](TObject*) { OkButton->SetFocus(); };

    EndLoading();
    SettingsForm = this;
    FormCreate();
    DoCreate();
}

TSettingsForm::~TSettingsForm() {
    // The installed handler captures this form, so leaving it in place after a destruction while
    // active would make the next focus change call into a dead object.
    if (focusHandlerInstalled_) Screen().OnActiveControlChange = savedFocusHandler_;
    if (SettingsForm == this) SettingsForm = nullptr;
}

void TSettingsForm::FormCreate() {
    if (!RealTimeEngine) return;
    KWWaveStream& stream = RealTimeEngine->WaveStream();
    OutputDeviceComboBox->SetItems(stream.OutputDeviceNames());
    InputDeviceComboBox->SetItems(stream.InputDeviceNames());
    // The extra first item shifts the devices by one; the OnChange handlers and FormShow undo that
    // shift.
    auto midi = [](TComboBox& box, const std::vector<std::string>& names) {
        std::vector<std::string> items{"(None)"};
        items.insert(items.end(), names.begin(), names.end());
        box.SetItems(items);
    };
    midi(*MidiControllersDeviceComboBox, RealTimeEngine->ControllersInput().DeviceNames());
    midi(*MidiSyncDeviceComboBox, RealTimeEngine->SyncInput().DeviceNames());
}

// Ports that share a device take its channels in pairs, in port order, starting again at the first
// pair when the channels run out. The text shows the device and the pair this port gets, with a
// star when another port uses the pair too.
std::string TSettingsForm::DeviceCellText(const std::vector<std::string>& names, const std::vector<int>& channels,
                                          const std::array<int, kPorts>& devices, int port) {
    const int device = devices[static_cast<std::size_t>(port)];
    // Index 0 and indices outside the list show the first name without channel numbers; with no
    // devices at all the cell holds just a space.
    if (device <= 0 || device >= static_cast<int>(names.size())) return " " + (names.empty() ? std::string() : names[0]);
    // A device lists at least a stereo pair.
    int d = device < static_cast<int>(channels.size()) ? channels[static_cast<std::size_t>(device)] : 2;
    if (d < 2) d = 2;
    int n = 0, e = 0;
    // n counts the channels wanted by all ports on this device, e those wanted by the ports before
    // this one. Each port takes two.
    for (int p = 0; p < kPorts; ++p) {
        if (devices[static_cast<std::size_t>(p)] != device) continue;
        if (p < port) e += 2;
        n += 2;
    }
    std::string text = " " + names[static_cast<std::size_t>(device)];
    // A stereo device has a single pair, so its numbers are left out and the star alone tells that
    // a second port uses it.
    if (d == 2) return n > 2 ? text + "  (*)" : text;
    // With 4 channels and three ports on the device, e is 0, 2 and 4, so first is 1, 3 and 1: the
    // third port wraps back to the first pair.
    const int first = e % d + 1;
    // From twice the channel count on, each pair is used at least twice. Below that, only the
    // first n % d channels are used again: in the same example n is 6 and 6 % 4 is 2, so pair 1:2
    // gets the star and 3:4 does not.
    const bool shared = n >= 2 * d || (n > d && first < n % d);
    return text + "   (" + std::to_string(first) + ":" + std::to_string(first + 1) + (shared ? "*)" : ")");
}

// Counts four bytes for each of 44100 frames a second and cuts the fraction: 65536 bytes are 16384
// frames or 371.5 ms, shown as 371.
std::string TSettingsForm::BufferDurationText(int size) {
    const auto ms = static_cast<long long>(std::trunc(size / 4.0 / 44100.0 * 1000.0));
    return "( " + std::to_string(ms) + " ms )";
}

std::string TSettingsForm::LatencyText(int size, int count) {
    // The count is multiplied in before the fraction is cut, so the total can exceed the shown
    // duration times the count: 65536 bytes in 8 buffers give 2972 ms, not 8 * 371 = 2968.
    const auto ms = static_cast<long long>(std::trunc(size / 4.0 / 44100.0 * 1000.0 * count));
    return "( Total latency = " + std::to_string(ms) + " ms )";
}

// Matches by text, since the lists hold the numbers as strings.
void TSettingsForm::SelectValue(TComboBox& box, int value) {
    const std::string text = std::to_string(value);
    for (int i = 0; i < box.ItemCount(); ++i)
        if (box.Item(i) == text) {
            box.SetItemIndex(i);
            return;
        }
    // A value the lists do not offer (from the settings store) shows and stays.
    box.AddItem(text);
    box.SetItemIndex(box.ItemCount() - 1);
}

int TSettingsForm::ValueOf(const TComboBox& box, int fallback) {
    const std::string text = box.Text();
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole text must be a number that fits an int. An empty text, "4096x" or an overflowing
    // number gives the fallback.
    return r.ec == std::errc() && r.ptr == text.data() + text.size() ? v : fallback;
}

void TSettingsForm::UpdateBufferLabels() {
    // A box without a usable number counts as 0, so its labels read 0 ms.
    const int outSize = ValueOf(*OutBufferSizeComboBox, 0), outCount = ValueOf(*OutBufferCountComboBox, 0);
    const int inSize = ValueOf(*InBufferSizeComboBox, 0), inCount = ValueOf(*InBufferCountComboBox, 0);
    OutBufferDurationLabel->SetCaption(BufferDurationText(outSize));
    OutLatencyLabel->SetCaption(LatencyText(outSize, outCount));
    InBufferDurationLabel->SetCaption(BufferDurationText(inSize));
    InLatencyLabel->SetCaption(LatencyText(inSize, inCount));
}

void TSettingsForm::FillGrid(bool output) {
    if (!RealTimeEngine) return;
    const KWWaveStream& stream = RealTimeEngine->WaveStream();
    const auto& names = output ? stream.OutputDeviceNames() : stream.InputDeviceNames();
    const std::vector<int> channels = ChannelCounts(stream, output);
    TStringGrid* grid = output ? OutputGrid : InputGrid;
    // The whole column is rewritten even when one port changed, because that can move the channel
    // pairs and stars of other ports on the same device.
    for (int p = 0; p < kPorts; ++p)
        grid->SetCells(1, p, DeviceCellText(names, channels, output ? outDevice_ : inDevice_, p));
    grid->Repaint();
}

// Runs at each showing and reloads from the engine, so edits left behind by Cancel are gone the
// next time.
void TSettingsForm::FormShow() {
    if (!RealTimeEngine) return;
    TRealTimeEngine& engine = *RealTimeEngine;
    KWWaveStream& stream = engine.WaveStream();
    const int outNames = static_cast<int>(stream.OutputDeviceNames().size());
    const int inNames = static_cast<int>(stream.InputDeviceNames().size());
    for (int p = 0; p < kPorts; ++p) {
        // The engine may hold an index the current list no longer has; it becomes device 0 here,
        // and Apply would then write 0 to the engine. The arrays must be filled before FillGrid
        // reads them.
        outDevice_[static_cast<std::size_t>(p)] = Clamped(engine.OutDevice(p), outNames);
        inDevice_[static_cast<std::size_t>(p)] = Clamped(engine.InDevice(p), inNames);
    }
    SelectValue(*OutBufferCountComboBox, stream.OutputBufferCount());
    SelectValue(*OutBufferSizeComboBox, stream.OutputBufferSize());
    OverdriveCheckBox->SetChecked(stream.Overdrive());
    FillGrid(true);
    SelectValue(*InBufferCountComboBox, stream.InputBufferCount());
    SelectValue(*InBufferSizeComboBox, stream.InputBufferSize());
    FillGrid(false);
    // Needs all four buffer boxes selected, so it follows the last SelectValue.
    UpdateBufferLabels();
    DirectoriesListBox->SetItems(SoundFilePaths().Folders());

    // The controls now agree with the engine, so there is nothing to apply and OK would only close
    // the dialog.
    ApplyButton->SetEnabled(false);
    PageControl1->SetActivePage(OutputTabSheet);
    OutputDeviceComboBox->Hide();
    InputDeviceComboBox->Hide();
    auto midi = [](TComboBox& box, int index) {
        // Shifts past "(None)" and returns the index actually shown. With three devices the box
        // has 4 items: index 2 selects item 3 and returns 2, while index 3 would need item 4, so
        // "(None)" is selected and -1 returned.
        const int item = index + 1 >= 0 && index + 1 < box.ItemCount() ? index + 1 : 0;
        box.SetItemIndex(item);
        return item - 1;
    };
    midiControllersDevice_ = midi(*MidiControllersDeviceComboBox, engine.ControllersInput().DeviceIndex());
    midiSyncDevice_ = midi(*MidiSyncDeviceComboBox, engine.SyncInput().DeviceIndex());
}

void TSettingsForm::PlaceDeviceBox(bool output, int row) {
    if (row < 0 || row >= kPorts) return;
    TStringGrid* grid = output ? OutputGrid : InputGrid;
    TComboBox* box = output ? OutputDeviceComboBox : InputDeviceComboBox;
    // The box lists the devices in stream order without a "(None)" item, so the device index is
    // the item index.
    box->SetItemIndex((output ? outDevice_ : inDevice_)[static_cast<std::size_t>(row)]);
    const TRect cell = grid->CellRect(1, row);
    // The cell rectangle is relative to the grid, while the box is a sibling of the grid in the
    // group box, so the grid's own position is added.
    box->SetBounds(grid->Left() + cell.Left, grid->Top() + cell.Top, cell.Right - cell.Left, 21);
    box->SetTabStop(true);
    box->Show();
    box->BringToFront();
}

void TSettingsForm::ActiveControlChanged() {
    // The combo box's own drop-down list leaves the combo box active.
    TWinControl* active = plat::ActiveControl();
    // Focus on a grid brings up its combo box at the current row. Focus on one of the combo boxes
    // changes nothing, or the box would vanish as soon as the user clicked it.
    if (active == OutputGrid) {
        PlaceDeviceBox(true, OutputGrid->Row());
    } else if (active == InputGrid) {
        PlaceDeviceBox(false, InputGrid->Row());
    } else if (active != OutputDeviceComboBox && active != InputDeviceComboBox) {
        for (TComboBox* box : {OutputDeviceComboBox, InputDeviceComboBox}) {
            // Hidden boxes also leave the tab order; PlaceDeviceBox puts them back into it.
            box->SetTabStop(false);
            box->Hide();
        }
    }
}

void TSettingsForm::OutputDeviceComboBoxChange() {
    // The box does not know its port: the grid's current row tells which one is being edited.
    const int row = OutputGrid->Row();
    if (row < 0 || row >= kPorts) return;
    // No selection is -1, which must not get into the array; it counts as device 0.
    outDevice_[static_cast<std::size_t>(row)] = std::max(0, OutputDeviceComboBox->ItemIndex());
    FillGrid(true);
    ApplyButton->SetEnabled(true);
}

void TSettingsForm::InputDeviceComboBoxChange() {
    const int row = InputGrid->Row();
    if (row < 0 || row >= kPorts) return;
    inDevice_[static_cast<std::size_t>(row)] = std::max(0, InputDeviceComboBox->ItemIndex());
    FillGrid(false);
    ApplyButton->SetEnabled(true);
}

void TSettingsForm::AddButtonClick() {
    if (!DirectorySelectionForm || DirectorySelectionForm->ShowModal() != mrOk) return;
    std::string folder = DirectorySelectionForm->Directory();
    // Stored with one trailing '/': the root stays "/".
    if (folder.empty() || folder.back() != '/') folder += '/';
    DirectoriesListBox->AddItem(folder);
    ApplyButton->SetEnabled(true);
}

void TSettingsForm::RemoveButtonClick() {
    const int i = DirectoriesListBox->ItemIndex();
    if (i >= 0) DirectoriesListBox->DeleteItem(i);
    ApplyButton->SetEnabled(true);
}

void TSettingsForm::ApplyButtonClick() {
    if (!RealTimeEngine) return;
    TRealTimeEngine& engine = *RealTimeEngine;
    KWWaveStream& stream = engine.WaveStream();
    // Nothing selected keeps what the stream has.
    const int outSize = ValueOf(*OutBufferSizeComboBox, stream.OutputBufferSize());
    const int outCount = ValueOf(*OutBufferCountComboBox, stream.OutputBufferCount());
    int inSize = ValueOf(*InBufferSizeComboBox, stream.InputBufferSize());
    const int inCount = ValueOf(*InBufferCountComboBox, stream.InputBufferCount());
    // Corrects the box as well as the local value, so that what is shown is what gets applied:
    // output 8192 with input 4096 gives input 8192.
    if (inSize < outSize) {
        SelectValue(*InBufferSizeComboBox, outSize);
        UpdateBufferLabels();
        plat::Messages().Show("Invalid Audio Input Buffer Size",
                              "You have selected an invalid Audio Input buffer size.\nThe Audio Input buffer size "
                              "must be greater than or equal to the Audio Output buffer size.\nThe Audio Input buffer "
                              "size has been reset to the Audio Output buffer size.",
                              plat::MsgButtons::Ok, plat::MsgIcon::Warning);
        // inSize was read before the box was corrected, so it has to follow by hand.
        inSize = outSize;
    }
    // The folders and MIDI devices are applied whatever the audio devices do.
    SoundFilePaths().SetFolders(DirectoriesListBox->Items());
    engine.SetMidiDevices(midiControllersDevice_, midiSyncDevice_);

    // Remembered before stopping, as it decides about the restart below. Buffers and devices are
    // changed only while the audio is stopped.
    const bool wasOn = engine.IsAudioEnabled();
    if (wasOn) engine.StopAudio();
    stream.SetOutputBuffers(outCount, outSize);
    stream.SetInputBuffers(inCount, inSize);
    for (int p = 0; p < kPorts; ++p) {
        engine.SetOutDevice(p, outDevice_[static_cast<std::size_t>(p)]);
        engine.SetInDevice(p, inDevice_[static_cast<std::size_t>(p)]);
    }
    stream.SetOverdrive(OverdriveCheckBox->Checked());
    // The settings are in the engine by now. If the restart below fails, they stay applied and OK
    // does not apply them again.
    ApplyButton->SetEnabled(false);
    // Audio that ran comes back on the new devices, unless it would play nowhere now: then it
    // stays off, as Enable Audio would leave it, and says why.
    if (wasOn) {
        try {
            StartAudioWhereItPlays(engine);
        } catch (const std::exception& e) {
            plat::Messages().Show("Sablewire", e.what(), plat::MsgButtons::Ok, plat::MsgIcon::Stop);
        }
    }
    // Comes after the restart, because only then is it settled whether the audio runs.
    if (MainForm) MainForm->UpdateTransportState();
}

void TSettingsForm::OkButtonClick() {
    // Apply is enabled only by an edit after the last load or apply, so OK without changes does
    // not interrupt running audio.
    if (ApplyButton->Enabled()) ApplyButtonClick();
    SetModalResult(mrOk);
}
