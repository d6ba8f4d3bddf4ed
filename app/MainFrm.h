#pragma once
// The main window: the patcher pane (left) and the properties pane where the
// contraption editors live (right) with the splitter between them, the docks
// with the four toolbars and the 16 level meters, the status bar, the menus
// with the New menu of every registered contraption type, and the window's
// stored place, toolbars and meters.
//
// The File and Edit commands work on the document and on the patcher view
// (patch fragments on the clipboard) or, with another control focused, on
// that control's text. The patcher's events reach the document under the
// graph locks, and the engine's ports follow every change of the patch. Boxes
// keep their places in patch coordinates: the view's scroll offset is taken
// away when a place is stored and added when a box is shown. The Control menu
// and the transport bar drive the engine and the clock; a 50 ms tick shows the
// meters and the time code and carries out the MIDI controllers' changes on
// the open editors, a 1000 ms tick the CPU load.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>

#include "app/CommandLine.h"
#include "app/KWReloadManager.h"
#include "controls/KWMeter.h"
#include "controls/KWNumberEdit.h"
#include "controls/KWPatcherPanel.h"
#include "controls/PatternedScrollBox.h"
#include "controls/WinSplit.h"
#include "controls/toolbars/DockKit.h"
#include "controls/toolbars/DockKitButtons.h"
#include "controls/toolbars/DockKitToolbar.h"
#include "controls/toolbars/ToolbarGlyphs.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Forms.h"
#include "platform/forms/Image.h"
#include "platform/forms/MainMenu.h"
#include "platform/forms/StatusBar.h"
#include "platform/seams/editors.h"

class SableDocDialogs;
class SWContraption;
class SWDocument;

// Fills the plug-in submenu with one item per plug-in (OnClick = the handler
// given) and says whether it found any. The plug-in hosting installs one at
// start-up; without one there is no plug-in menu.
using TPluginMenuBuilder = std::function<bool(TMenuItem& submenu, const TNotifyEvent& onClick)>;
void SetPluginMenuBuilder(TPluginMenuBuilder builder);

class TMainForm : public TForm {
public:
    static constexpr int kMeterCount = 16;  // SoundIn, AuxIn1..7, SoundOut, AuxOut1..7

    explicit TMainForm(TComponent* owner);
    ~TMainForm() override;

    // ---- components ----
    TStatusBar* StatusBar;
    TPanel* Panel2;  // the patcher pane
    KWPatcherPanel* PatcherPanel;
    TDock* LeftDock;
    TWinSplit* WinSplit1;
    TPatternedScrollBox* ScrollBox;  // the properties pane: parent of every editor
    TDock* TopDock;
    TDock* RightDock;
    TDock* BottomDock;

    TDockToolbar* StandardToolbar;
    TToolbarButton *NewToolButton, *OpenToolButton, *SaveToolButton, *CutToolButton, *CopyToolButton,
        *PasteToolButton, *UndoToolButton, *RedoToolButton;
    TDockToolbar* TransportToolbar;
    TToolbarButton *PlayFromStartToolButton, *PlayToolButton, *StopToolButton, *RecordToolButton, *GTSToolButton,
        *GTEToolButton, *LoopToolButton, *EnableAudioToolButton, *EnableMidiControllersToolButton;
    TToolbarSep *ToolbarSep5, *ToolbarSep6;
    TDockToolbar* InputMetersToolbar;
    TDockToolbar* OutputMetersToolbar;
    TPanel* TimecodePanel;
    TImage* Image1;
    KWNumberEdit* TempoNumberEdit;
    std::array<KWMeter*, kMeterCount> Meters{};  // in meter order
    KWMeter* SoundInMeter;
    KWMeter* SoundOutMeter;

    TMainMenu* MainMenu;
    TMenuItem *FileMenu, *FileNewItem, *FileOpenItem, *FileReopenItem, *FileRevertItem, *FileSaveItem,
        *FileSaveAsItem, *ExportAsWaveItem, *FileExitItem;
    TMenuItem *EditMenu, *UndoItem, *RedoItem, *CutItem, *CopyItem, *PasteItem, *ClearItem, *SelectAllItem,
        *SettingsItem;
    TMenuItem *ViewMenu, *ToolbarsItem, *StandardItem, *TransportItem, *InputMetersItem, *OutputMetersItem,
        *StatusBarItem, *PatcherPaneItem, *PropertiesPaneItem, *VolumeControlItem;
    TMenuItem *ControlMenu, *EnableAudioItem, *EnableMIDIControllersItem, *ConfigureModulationItem, *PlayItem,
        *StopItem, *LoopItem, *ChaseSyncItem, *GenerateSyncItem;
    TMenuItem *HelpMenu, *HelpTopicsItem, *AboutItem;
    TMenuItem* HiddenToolbarsMenu;
    TPopupMenu* PatcherPopup;
    TMenuItem *PatcherEditItem, *PatcherHelpItem, *PatcherDeleteItem, *PatcherNewItem;
    TPopupMenu* InputMetersPopup;
    TPopupMenu* OutputMetersPopup;
    TTimer* CPULoadUpdate;
    TTimer* MeterAndClockUpdate;

    // ---- window events ----
    void FormCreate(TObject* sender);
    void FormShow(TObject* sender);
    void FormClose(TObject* sender, TCloseAction& action);
    void FormDestroy(TObject* sender);
    void FormResize(TObject* sender);

    // ---- View and Help menus ----
    void ViewMenuClick(TObject* sender);
    void ToolbarsItemClick(TObject* sender);
    void ToolbarItemClick(TObject* sender);  // Standard, Transport, Input Meters, Output Meters
    void StatusBarItemClick(TObject* sender);
    void PatcherPaneItemClick(TObject* sender);
    void PropertiesPaneItemClick(TObject* sender);
    void VolumeControlItemClick(TObject* sender);
    void HelpTopicsItemClick(TObject* sender);
    void AboutItemClick(TObject* sender);

    // ---- meters ----
    void InputMetersPopupPopup(TObject* sender);
    void OutputMetersPopupPopup(TObject* sender);
    void MeterItemClick(TObject* sender);  // Tag = meter index
    // Meter i is visible when bit i (input meters) or bit i - 8 (output) is set.
    unsigned InputMeterMask() const;
    unsigned OutputMeterMask() const;
    void SetMeterMasks(unsigned input, unsigned output);
    // The eight meters of a meters bar lie along a top or bottom dock, or
    // stand upright in a side dock and when floating.
    void LayMeters(bool input, bool horizontal);

    // ---- toolbars ----
    // A meters or the transport bar is about to move to a dock (none: floating).
    void ToolbarDockChangingHidden(TObject* sender, TDock* dockingTo);
    void OutputMetersToolbarDockChanged(TObject* sender);
    TDock* LeavingDock() const { return leavingDock_; }
    // ---- the document and edit commands ----
    void UpdateCaption();
    void UpdateEditControls(TObject* sender);
    void RebuildPatcher();
    void FileMenuClick(TObject* sender);
    void FileNewItemClick(TObject* sender);
    void FileOpenItemClick(TObject* sender);
    void FileReopenItemClick(TObject* sender);  // a recent file; Tag = its index
    void FileRevertItemClick(TObject* sender);
    void FileSaveItemClick(TObject* sender);
    void FileSaveAsItemClick(TObject* sender);
    void ExportAsWaveItemClick(TObject* sender);
    void FileExitItemClick(TObject* sender);
    void EditMenuClick(TObject* sender);
    void UndoItemClick(TObject* sender);
    void RedoItemClick(TObject* sender);
    void CutItemClick(TObject* sender);
    void CopyItemClick(TObject* sender);
    void PasteItemClick(TObject* sender);
    void ClearItemClick(TObject* sender);
    void SelectAllItemClick(TObject* sender);
    void SettingsItemClick(TObject* sender);
    // The clipboard holds a patch fragment.
    bool ClipboardHasContraptions() const;
    // Puts the selected boxes' contraptions and the connections among them on
    // the clipboard; false when no box is selected.
    bool CopySelectionToClipboard();

    // ---- patcher events, transport, timers and status bar ----
    static constexpr unsigned kHelpMessage = 0x0053;  // F1 anywhere in the window
    // "bar · beat" of a clock position in ticks (24 a beat, 4 beats a bar).
    static std::string TimeCodeText(std::int64_t ticks);
    static constexpr const char* kTimeCodeAtStart = "000 \xC2\xB7 0";

    void UpdateTransportState();
    void NewContraptionItemClick(TObject* sender);  // Tag = maker index
    void PatcherPanelMouseDown(TObject* sender, TMouseButton button, TShiftState shift, int x, int y);
    void PatcherPanelDblClick(TObject* sender);
    void PatcherPanelCreateConnection(TObject* sender, KWPatcherConnection* connection, bool& abort);
    void PatcherPanelDeleteConnection(TObject* sender, KWPatcherConnection* connection, bool& abort);
    void PatcherPanelDeleteNode(TObject* sender, KWPatcherNode* node);
    void PatcherPanelMoveNode(TObject* sender, KWPatcherNode* node);
    void PatcherEditItemClick(TObject* sender);
    void PatcherHelpItemClick(TObject* sender);
    void PatcherDeleteItemClick(TObject* sender);
    void ControlMenuClick(TObject* sender);
    void EnableAudioItemClick(TObject* sender);
    void EnableMIDIControllersItemClick(TObject* sender);
    void ConfigureModulationItemClick(TObject* sender);
    void PlayFromStartClick(TObject* sender);
    void PlayToolButtonClick(TObject* sender);
    void StopClick(TObject* sender);
    void GTSToolButtonClick(TObject* sender);
    void ChaseSyncItemClick(TObject* sender);
    void TempoNumberEditChange(TObject* sender, double value);
    void MeterAndClockUpdateTimer(TObject* sender);
    void CPULoadUpdateTimer(TObject* sender);
    void StatusBarDrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect);
    void Dispatch(TMessage& message) override;
    virtual void WMHelp(TMessage& message);
    void WMSyncStarted(TMessage& message);
    void WMSyncStopped(TMessage& message);
    // The CPU load shows in red: a dropout was seen in the second before it.
    bool DropoutShown() const { return dropoutShown_; }

    // ---- state ----
    const SWCommandLineOptions& CommandLine() const { return commandLine_; }
    KWReloadManager& RecentFiles() { return *recentFiles_; }
    int LastPressX() const { return lastPressX_; }
    int LastPressY() const { return lastPressY_; }
    int PressedNode() const { return pressedNode_; }
    int PasteOffsetX() const { return pasteOffsetX_; }
    int PasteOffsetY() const { return pasteOffsetY_; }

    // The key of a stored setting of the main window ("Meters", "Toolbars", ...).
    static std::string Key(const char* name);
    // The arguments after the program name, as the constructor parses them.
    static void SetArguments(std::vector<std::string> args);

private:
    void BuildComponents();
    void BuildMenus();
    void BuildDocksAndToolbars();
    void DockToolbars();
    void BuildNewMenu();
    TDock* MakeDock(const char* name, TDockPosition position, TWinControl* parent);
    TDockToolbar* MakeToolbar(const char* name, const char* caption, int dockPos);
    TToolbarButton* MakeButton(TDockToolbar* bar, const char* name, ToolGlyph glyph, const std::string& hint,
                               void (TMainForm::*handler)(TObject*));
    TToolbarSep* MakeSeparator(TDockToolbar* bar, const char* name = "");
    KWMeter* MakeMeter(TWinControl* bar, int index, const std::string& caption);
    TMenuItem* AddItem(TMenuItem& parent, const char* name, const std::string& caption,
                       void (TMainForm::*handler)(TObject*) = nullptr, const std::string& shortCut = {},
                       const std::string& hint = {});
    void LoadMeters();
    void SaveMeters();
    // Where the contraption editors are placed: the properties pane.
    void InstallEditorHost();
    void ShowPatcherPaneBeside();
    // Runs a command that puts another document in place of the open one.
    void ReplaceDocument(const std::function<bool(SWDocument&)>& load, bool leftIsRecent);
    // The patcher view's events that change the document, on or off.
    void AttachPatcherEvents(bool attach);
    // Empties the view without touching the document.
    void ClearPatcherView();
    bool PatcherHasFocus() const;
    // The top-most box at a point of the view, -1 for none.
    int TopNodeAt(int x, int y) const;
    SWContraption* PressedContraption() const;
    // Enables each New item (a maker's index in its Tag) from whether the
    // maker can make one now.
    void EnableMakerItems(TMenuItem& menu);
    // A box for a contraption whose place (patch coordinates) is stored.
    KWPatcherNode* AddNodeFor(SWContraption& c);
    void PasteFromClipboard();
    // Deletes the patcher view's selection from the view and the patch (Clear, Cut).
    void DeletePatcherSelection();
    // Runs a transport command; the controls show the engine's state after
    // it, also when it fails.
    template <typename F>
    void Transport(F&& command);
    void Play(bool fromStart);
    // Starts audio; without any sound output device says why it cannot and
    // leaves it off.
    void StartAudio();
    // Waits (bounded) for the sample files the patch is still loading, the hourglass shown.
    void WaitForSamples();
    // A MIDI input that would not open says why.
    void ReportMidiInputFailure(const std::string& why);

    SWCommandLineOptions commandLine_;
    std::unique_ptr<SableDocDialogs> docDialogs_;
    std::unique_ptr<KWReloadManager> recentFiles_;
    std::unique_ptr<plat::EditorHost> editorHost_;
    int lastPressX_ = 0, lastPressY_ = 0;
    int pressedNode_ = -1;
    // While a selection is deleted, the transport controls and the Edit commands are brought
    // in line once, at the end.
    bool deletingSelection_ = false;
    bool transportDue_ = false;
    int pasteOffsetX_ = 25, pasteOffsetY_ = 25;
    TDock* leavingDock_ = nullptr;
    bool dropoutShown_ = false;
    bool shown_ = false;
    // The panes' widths added up, as they were when the window's client
    // width was paneFormWidth_: the platform lays the panes out anew before
    // FormResize runs, so the shrink formula reads them from here.
    int PaneWidths() const;
    int paneWidths_ = 0;
    int paneFormWidth_ = -1;
    bool destroyed_ = false;
};

extern TMainForm* MainForm;
