#pragma once
// The settings dialog: the device of each input and output port (with the
// channel pair it takes on that device), the wave devices' buffer sizes and
// counts, overdrive, the two MIDI input devices and the sound-file search
// folders. Filled from the engine each time it shows; Apply (or OK) hands
// the choices to the engine, the stream, the MIDI inputs and the folder list.
#include <array>
#include <string>
#include <vector>

#include "platform/forms/Forms.h"

class KWWaveStream;
class TButton;
class TCheckBox;
class TComboBox;
class TGroupBox;
class TLabel;
class TListBox;
class TMemo;
class TPageControl;
class TStringGrid;
class TTabSheet;

class TSettingsForm : public TForm {
public:
    static constexpr int kPorts = 8;

    explicit TSettingsForm(TComponent* owner);
    ~TSettingsForm() override;

    TPageControl* PageControl1;
    TTabSheet *OutputTabSheet, *InputTabSheet, *MidiTabSheet, *DirectoriesTabSheet;
    TStringGrid* OutputGrid;
    TComboBox* OutputDeviceComboBox;
    TComboBox* OutBufferSizeComboBox;
    TComboBox* OutBufferCountComboBox;
    TLabel* OutBufferDurationLabel;
    TLabel* OutLatencyLabel;
    TCheckBox* OverdriveCheckBox;
    TStringGrid* InputGrid;
    TComboBox* InputDeviceComboBox;
    TComboBox* InBufferSizeComboBox;
    TComboBox* InBufferCountComboBox;
    TLabel* InBufferDurationLabel;
    TLabel* InLatencyLabel;
    TComboBox* MidiControllersDeviceComboBox;
    TComboBox* MidiSyncDeviceComboBox;
    TListBox* DirectoriesListBox;
    TButton* AddButton;
    TButton* RemoveButton;
    TMemo* Memo1;
    TButton *HelpButton, *OkButton, *CancelButton, *ApplyButton;

    void FormCreate();
    void FormShow();
    void ApplyButtonClick();
    void OkButtonClick();
    void AddButtonClick();
    void RemoveButtonClick();

    // Choosing a device for the port of the grid's selected row.
    void OutputDeviceComboBoxChange();
    void InputDeviceComboBoxChange();
    // The device combo box over the device cell of a grid's row.
    void PlaceDeviceBox(bool output, int row);
    // While the dialog is active: a grid with the focus gets its combo box
    // over the selected row; the focus anywhere else but on the combo boxes
    // takes them away.
    void ActiveControlChanged();

    int OutDeviceChoice(int port) const { return outDevice_[static_cast<std::size_t>(port)]; }
    int InDeviceChoice(int port) const { return inDevice_[static_cast<std::size_t>(port)]; }

    // The device cell of a port: a blank, the device's name, and the channel
    // pair it takes on the device ("*" where ports share a pair and are
    // summed). channels: the channel count of each listed device.
    static std::string DeviceCellText(const std::vector<std::string>& names, const std::vector<int>& channels,
                                      const std::array<int, kPorts>& devices, int port);
    // "( 92 ms )" and "( Total latency = 371 ms )" for a buffer size in bytes.
    static std::string BufferDurationText(int size);
    static std::string LatencyText(int size, int count);

private:
    void FillGrid(bool output);
    void UpdateBufferLabels();
    // Selects the item that reads as the value; a value not in the list is
    // added, so that it shows and stays.
    static void SelectValue(TComboBox& box, int value);
    static int ValueOf(const TComboBox& box, int fallback);

    std::array<int, kPorts> inDevice_{};
    std::array<int, kPorts> outDevice_{};
    TNotifyEvent savedFocusHandler_;
    bool focusHandlerInstalled_ = false;
    int midiControllersDevice_ = -1;
    int midiSyncDevice_ = -1;
};

extern TSettingsForm* SettingsForm;
