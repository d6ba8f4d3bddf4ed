/*
 * Runs the main window: it builds the menus, toolbars, docks and panes in code and links the patch
 * document, the audio engine and the patcher view. A command changes the document or the engine
 * first and then calls shared update methods, which read the state back into buttons, check marks,
 * timers and the caption. The boxes of the view hold plain pointers to contraptions that go with
 * the document, so the view is cleared before the document is deleted. The command line has to be
 * set before the window is constructed, since the constructor parses it.
 */
#include "app/MainFrm.h"

#include <algorithm>
#include <cstdio>
#include <limits>
#include <optional>

#include "app/AboutFrm.h"
#include "app/AudioStart.h"
#include "app/ConfigAutomationFrm.h"
#include "app/ContraptionForm.h"
#include "app/EngineModule.h"
#include "app/ExportAsWaveFrm.h"
#include "app/FileTypeRegistration.h"
#include "app/Pictures.h"
#include "app/Program.h"
#include "app/PropertiesPaneHost.h"
#include "app/SableDocAppData.h"
#include "app/SableDocDialogs.h"
#include "app/PatchFragment.h"
#include "app/SettingsFrm2.h"
#include "app/SettingsKeys.h"
#include "app/SoundFilePaths.h"
#include "app/WindowPlacement.h"
#include "core/document/SWDocument.h"
#include "core/patch/SWContraption.h"
#include "core/patch/TContraptionFormState.h"
#include "platform/forms/Accelerator.h"
#include "platform/forms/EditActions.h"
#include "platform/forms/Monitors.h"
#include "platform/registry/Registry.h"
#include "platform/seams/clipboard.h"
#include "platform/seams/help.h"
#include "platform/seams/messages.h"
#include "platform/shell/VolumeControl.h"

TMainForm* MainForm = nullptr;

namespace {

// A function-local static is built on first use, so the builder can be set before the window
// exists, whatever the order in which globals are initialised. An empty builder means that the New
// menu gets no plugin submenu.
TPluginMenuBuilder& PluginMenuBuilder() {
    static TPluginMenuBuilder b;
    return b;
}

// Holds the arguments until the constructor parses them. Setting them later has no effect on a
// window that already exists.
std::vector<std::string>& Arguments() {
    static std::vector<std::string> a;
    return a;
}

// The position in this table is the meter index used everywhere: 0 to 7 are inputs, 8 to 15 are
// outputs, so AuxOut2 is 10. The text also becomes the caption, the hint and the first part of
// component names. Reordering the table would give the bits of a stored mask to other meters.
const char* const kMeterNames[TMainForm::kMeterCount] = {
    "SoundIn",  "AuxIn1",  "AuxIn2",  "AuxIn3",  "AuxIn4",  "AuxIn5",  "AuxIn6",  "AuxIn7",
    "SoundOut", "AuxOut1", "AuxOut2", "AuxOut3", "AuxOut4", "AuxOut5", "AuxOut6", "AuxOut7",
};

// These submenus are made first and in this order, even when no maker fills them. A maker whose
// category is not listed gets a new submenu after them; the match is on the exact caption.
const char* const kCategories[] = {"Input / Output", "Signal Generators", "Effects", "Filters", "Mixers", "Busses"};

// The hourglass over the whole program while it lives.
class HourGlass {
public:
    // Keeping the cursor found here, not a fixed default, lets these objects nest: an inner one
    // restores the hourglass and the outermost one the ordinary cursor.
    HourGlass() : previous_(Screen().Cursor()) { Screen().SetCursor(crHourGlass); }
    ~HourGlass() { Screen().SetCursor(previous_); }
    HourGlass(const HourGlass&) = delete;
    HourGlass& operator=(const HourGlass&) = delete;

private:
    TCursor previous_;
};

// The window is not repainted while it lives: a rebuilt view shows at once.
class UpdatesHeld {
public:
    // The old flag is kept so that a hold inside another hold does not switch painting on too
    // early. The control has to outlive this object, which stores only a reference to it.
    explicit UpdatesHeld(TControl& c) : c_(c), was_(c.Redraw()) { c_.SetRedraw(false); }
    ~UpdatesHeld() { c_.SetRedraw(was_); }
    UpdatesHeld(const UpdatesHeld&) = delete;
    UpdatesHeld& operator=(const UpdatesHeld&) = delete;

private:
    TControl& c_;
    bool was_;
};

}  // namespace

// Has to be called before the window is made, because BuildNewMenu asks the builder once, during
// the create step.
void SetPluginMenuBuilder(TPluginMenuBuilder builder) { PluginMenuBuilder() = std::move(builder); }

std::string TMainForm::Key(const char* name) { return sw::SettingsKey(name); }

void TMainForm::SetArguments(std::vector<std::string> args) { Arguments() = std::move(args); }

// ---------------------------------------------------------------------------
// Construction

TMainForm::TMainForm(TComponent* owner) : TForm(owner) {
    // Set before anything is built, so code reached during construction can already find the
    // window through the global pointer.
    MainForm = this;
    BeginLoading();
    BuildComponents();
    EndLoading();
    // Runs after all components exist. The dock handlers are attached only at its end, so they do
    // not react to this first placement.
    DockToolbars();

    ParseCommandLine(Arguments(), commandLine_);
    recentFiles_ = std::make_unique<KWReloadManager>(Key("Closed Files"));
    // The offset for a paste that follows no copy or cut in this window, as with a fragment that
    // was already on the clipboard. Copying, cutting and pasting all change it later.
    pasteOffsetX_ = pasteOffsetY_ = 25;
    RegisterFileType();
    SetHelpFile();
    LoadSoundFilePaths();
    docDialogs_ = std::make_unique<SableDocDialogs>();
    // The document is handed the dialogs object, which is therefore made on the line before and
    // reset only in the destructor.
    SWDocument::CreateInstance(*docDialogs_, std::make_unique<SableDocAppData>(*this));
    // The engine reports clock starts and stops to this handle, and Dispatch turns them into a
    // refresh of the transport state.
    if (RealTimeEngine) RealTimeEngine->SetNotifyWindow(Handle());
    InstallEditorHost();

    OnCreate = [this](TObject* s) { FormCreate(s); };
    OnShow = [this](TObject* s) { FormShow(s); };
    OnClose = [this](TObject* s, TCloseAction& a) { FormClose(s, a); };
    OnResize = [this](TObject* s) { FormResize(s); };
    // A pane resized while the window keeps its width (the splitter, a pane
    // shown or hidden, a dock) sets the share the next shrink keeps.
    ScrollBox->OnResize = [this](TObject*) {
        // While the window itself is changing size, its client width already differs from the
        // stored one. The squeezed widths are then not recorded, and FormResize still finds the
        // ones from before the change.
        if (ClientWidth() == paneFormWidth_) paneWidths_ = PaneWidths();
    };
    // Fires OnCreate, so the handlers have to be attached above this line. FormResize is then
    // called once by hand to fill in the stored window and pane widths, the starting point for the
    // first real resize.
    DoCreate();
    FormResize(this);

    // F1 sends the window the help message, so the key and a help request that arrives as a
    // message both end in WMHelp.
    plat::AddWindowShortcut(*this, "F1", [this] { Perform(kHelpMessage, 0, 0); });
}

TMainForm::~TMainForm() {
    MarkDestroying();
    // The form's own end first, while every control is still there.
    plat::Guard([&] { FormDestroy(this); });
    // Taken back while the window still exists, so that the engine does not notify a handle that
    // has gone.
    if (RealTimeEngine) RealTimeEngine->SetNotifyWindow(0);
    // Another host may have been installed in the meantime, so only this window's own is taken
    // out. That has to happen before the unique pointer frees it.
    if (editorHost_ && &plat::Editors() == editorHost_.get()) plat::InstallEditorHost(nullptr);
    docDialogs_.reset();
    recentFiles_.reset();  // writes "Closed Files"
    if (MainForm == this) MainForm = nullptr;
}

void TMainForm::InstallEditorHost() {
    // Every contraption editor opens in the properties pane.
    editorHost_ = std::make_unique<SWPropertiesPaneHost>(*ScrollBox);
    plat::InstallEditorHost(editorHost_.get());
}

// The form owns every dock, but the parent decides where it lies: LeftDock is put into Panel2 and
// so moves and hides with the patcher pane.
TDock* TMainForm::MakeDock(const char* name, TDockPosition position, TWinControl* parent) {
    auto* d = new TDock(this);
    d->SetName(name);
    d->SetPosition(position);
    d->SetParent(parent);
    return d;
}

TDockToolbar* TMainForm::MakeToolbar(const char* name, const char* caption, int dockPos) {
    auto* bar = new TDockToolbar(this);
    bar->SetName(name);
    bar->SetCaption(caption);
    bar->SetDockPos(dockPos);
    return bar;
}

// A null handler gives a button without a click action, as for Record and Loop. The member pointer
// is captured by value, so the lambda does not depend on this call's parameters after it has
// returned.
TToolbarButton* TMainForm::MakeButton(TDockToolbar* bar, const char* name, ToolGlyph glyph, const std::string& hint,
                                      void (TMainForm::*handler)(TObject*)) {
    auto* b = new TToolbarButton(this);
    b->SetName(name);
    TBitmap picture;
    DrawToolGlyph(glyph, picture);
    b->SetGlyph(picture);
    b->SetBounds(0, 0, 23, 22);
    b->SetHint(hint);
    b->SetShowHint(true);
    if (handler) b->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    b->SetParent(bar);
    return b;
}

TToolbarSep* TMainForm::MakeSeparator(TDockToolbar* bar, const char* name) {
    auto* sep = new TToolbarSep(this);
    sep->SetName(name);
    sep->SetParent(bar);
    return sep;
}

KWMeter* TMainForm::MakeMeter(TWinControl* bar, int index, const std::string& caption) {
    auto* m = new KWMeter(this);
    m->SetName(caption + "Meter");
    m->SetParent(bar);
    // Outputs are built 18 pixels high and 2 pixels lower, inputs 22 high. These bounds last until
    // a bar changes its dock; then LayMeters gives both kinds 77 by 22 or 22 by 77.
    const bool output = index >= 8;
    m->SetBounds(0, output ? 2 : 0, 77, output ? 18 : 22);
    m->SetOrientation(trHorizontal);
    m->SetSegmentCount(14);
    m->SetChannelCount(2);
    m->SetCaption(caption);
    m->SetHint(caption + " Levels");
    m->SetShowHint(true);
    // SoundIn and SoundOut start visible and the aux meters hidden, which makes both visibility
    // masks 1 until LoadMeters finds stored ones.
    m->SetVisible(index == 0 || index == 8);
    // The form owns the meters and the array only points to them. Each slot has to be filled while
    // the toolbars are built, because the mask, layout and timer code uses the pointers without a
    // null test.
    Meters[static_cast<std::size_t>(index)] = m;
    return m;
}

void TMainForm::BuildComponents() {
    SetName("MainForm");
    SetCaption("Sablewire");
    SetBounds(41, 128, 706, 396);
    SetPosition(poDefault);

    // The status bar goes in first: it is the bottom-most of the bottom row.
    StatusBar = new TStatusBar(this);
    StatusBar->SetName("StatusBar");
    StatusBar->SetParent(this);
    StatusBar->SetHeight(21);
    TStatusPanel& load = StatusBar->AddPanel();
    // Owner drawing lets StatusBarDrawPanel show the load text of this panel in red after a
    // dropout. The second panel is an ordinary one.
    load.SetStyle(psOwnerDraw);
    load.SetWidth(110);
    StatusBar->AddPanel().SetWidth(500);
    StatusBar->OnDrawPanel = [this](TStatusBar* b, TStatusPanel* p, const TRect& r) { StatusBarDrawPanel(b, p, r); };

    // The menus come first because the patcher panel and the meter toolbars are given pointers to
    // popup menus that are made in there.
    BuildMenus();
    BuildDocksAndToolbars();

    Panel2 = new TPanel(this);
    Panel2->SetName("Panel2");
    Panel2->SetParent(this);
    Panel2->SetBevelOuter(bvNone);
    Panel2->SetBounds(0, 28, 180, 300);
    // Panel2 holds the patcher and the left dock together, so the splitter resizes both and the
    // View menu hides both at once.
    Panel2->SetAlign(alLeft);

    LeftDock = MakeDock("LeftDock", dpLeft, Panel2);
    LeftDock->SetWidth(9);

    PatcherPanel = new KWPatcherPanel(this);
    PatcherPanel->SetName("PatcherPanel");
    PatcherPanel->SetParent(Panel2);
    PatcherPanel->SetBounds(9, 0, 171, 300);
    PatcherPanel->SetAlign(alClient);
    PatcherPanel->SetBorderStyle(bsSingle);
    PatcherPanel->HorzScrollBar().SetTracking(true);
    PatcherPanel->VertScrollBar().SetTracking(true);
    PatcherPanel->SetPopupMenu(PatcherPopup);
    PatcherPanel->OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) {
        PatcherPanelMouseDown(s, b, sh, x, y);
    };
    PatcherPanel->OnDblClick = [this](TObject* s) { PatcherPanelDblClick(s); };
    PatcherPanel->OnClick = [this](TObject* s) { UpdateEditControls(s); };
    // AttachPatcherEvents takes the two connection handlers and the delete handler off and later
    // puts the same ones back, so a change to one of them here has to be made there as well.
    PatcherPanel->OnCreateConnection = [this](TObject* s, KWPatcherConnection* c, bool& a) {
        PatcherPanelCreateConnection(s, c, a);
    };
    PatcherPanel->OnDeleteConnection = [this](TObject* s, KWPatcherConnection* c, bool& a) {
        PatcherPanelDeleteConnection(s, c, a);
    };
    PatcherPanel->OnDeleteNode = [this](TObject* s, KWPatcherNode* n) { PatcherPanelDeleteNode(s, n); };
    PatcherPanel->OnMoveNode = [this](TObject* s, KWPatcherNode* n) { PatcherPanelMoveNode(s, n); };

    WinSplit1 = new TWinSplit(this);
    WinSplit1->SetName("WinSplit1");
    WinSplit1->SetParent(this);
    WinSplit1->SetBounds(180, 28, 3, 300);
    WinSplit1->SetCursor(crHSplit);
    // The splitter works on Panel2, not on the pane to its right, which takes whatever is left.
    // The upper limit of 5000 is only a start value: FormResize replaces it with the client width
    // less 30.
    WinSplit1->SetTargetControl(Panel2);
    WinSplit1->SetMinTargetSize(30);
    WinSplit1->SetMaxTargetSize(5000);

    ScrollBox = new TPatternedScrollBox(this);
    ScrollBox->SetName("ScrollBox");
    ScrollBox->SetParent(this);
    ScrollBox->SetBounds(183, 28, 515, 300);
    ScrollBox->SetAlign(alClient);
    ScrollBox->SetColor(clWindow);
    ScrollBox->HorzScrollBar().SetIncrement(10);
    ScrollBox->HorzScrollBar().SetTracking(true);
    ScrollBox->VertScrollBar().SetIncrement(10);
    ScrollBox->VertScrollBar().SetTracking(true);
    TBitmap tile;
    sw::DrawPaneTile(tile);
    ScrollBox->SetTile(tile);
    ScrollBox->SetTileShiftPercent(50.0f);

    CPULoadUpdate = new TTimer(this);
    CPULoadUpdate->SetName("CPULoadUpdate");
    // Both timers are made switched off. UpdateTransportState turns them on and off to match the
    // engine, and FormClose stops them for good.
    CPULoadUpdate->SetEnabled(false);
    CPULoadUpdate->SetInterval(1000);
    CPULoadUpdate->OnTimer = [this](TObject* s) { CPULoadUpdateTimer(s); };
    MeterAndClockUpdate = new TTimer(this);
    MeterAndClockUpdate->SetName("MeterAndClockUpdate");
    MeterAndClockUpdate->SetEnabled(false);
    // Every 50 milliseconds means that the meters and the bar counter follow about twenty times a
    // second. The load text changes once a second, which is also the shortest time that a dropout
    // stays red.
    MeterAndClockUpdate->SetInterval(50);
    MeterAndClockUpdate->OnTimer = [this](TObject* s) { MeterAndClockUpdateTimer(s); };

    SetMenu(MainMenu);
}

void TMainForm::BuildDocksAndToolbars() {
    TopDock = MakeDock("TopDock", dpTop, this);
    TopDock->SetHeight(28);
    TopDock->SetBoundLines(BoundSet(blTop) | BoundSet(blBottom));
    BottomDock = MakeDock("BottomDock", dpBottom, this);
    RightDock = MakeDock("RightDock", dpRight, this);

    StandardToolbar = MakeToolbar("StandardToolbar", "Standard", 0);
    StandardToolbar->SetDefaultDock(TopDock);
    NewToolButton = MakeButton(StandardToolbar, "NewToolButton", ToolGlyph::New, "New", &TMainForm::FileNewItemClick);
    OpenToolButton = MakeButton(StandardToolbar, "OpenToolButton", ToolGlyph::Open, "Open", &TMainForm::FileOpenItemClick);
    SaveToolButton = MakeButton(StandardToolbar, "SaveToolButton", ToolGlyph::Save, "Save", &TMainForm::FileSaveItemClick);
    MakeSeparator(StandardToolbar, "ToolbarSep1");
    CutToolButton = MakeButton(StandardToolbar, "CutToolButton", ToolGlyph::Cut, "Cut", &TMainForm::CutItemClick);
    CopyToolButton = MakeButton(StandardToolbar, "CopyToolButton", ToolGlyph::Copy, "Copy", &TMainForm::CopyItemClick);
    PasteToolButton = MakeButton(StandardToolbar, "PasteToolButton", ToolGlyph::Paste, "Paste", &TMainForm::PasteItemClick);
    MakeSeparator(StandardToolbar, "ToolbarSep2");
    UndoToolButton = MakeButton(StandardToolbar, "UndoToolButton", ToolGlyph::Undo, "Undo", &TMainForm::UndoItemClick);
    RedoToolButton = MakeButton(StandardToolbar, "RedoToolButton", ToolGlyph::Redo, "Redo", &TMainForm::RedoItemClick);
    UndoToolButton->SetEnabled(false);
    RedoToolButton->SetEnabled(false);

    TransportToolbar = MakeToolbar("TransportToolbar", "Transport", 209);
    PlayFromStartToolButton =
        MakeButton(TransportToolbar, "PlayFromStartToolButton", ToolGlyph::PlayFromStart, "Play From Start", &TMainForm::PlayFromStartClick);
    PlayToolButton = MakeButton(TransportToolbar, "PlayToolButton", ToolGlyph::Play, "Play", &TMainForm::PlayToolButtonClick);
    // Alone in its group and allowed to be up, the button can stay pressed or be released. A click
    // may already have moved it, so UpdateTransportState sets it afterwards from the real state of
    // the clock.
    PlayToolButton->SetAllowAllUp(true);
    PlayToolButton->SetGroupIndex(1);
    StopToolButton = MakeButton(TransportToolbar, "StopToolButton", ToolGlyph::Stop, "Stop", &TMainForm::StopClick);
    RecordToolButton = MakeButton(TransportToolbar, "RecordToolButton", ToolGlyph::Record, "Record", nullptr);
    RecordToolButton->SetEnabled(false);
    MakeSeparator(TransportToolbar, "ToolbarSep3");
    GTSToolButton = MakeButton(TransportToolbar, "GTSToolButton", ToolGlyph::GoToStart, "Go to Start", &TMainForm::GTSToolButtonClick);
    GTEToolButton = MakeButton(TransportToolbar, "GTEToolButton", ToolGlyph::GoToEnd, "Go to End", nullptr);
    GTEToolButton->SetEnabled(false);
    MakeSeparator(TransportToolbar, "ToolbarSep4");
    LoopToolButton = MakeButton(TransportToolbar, "LoopToolButton", ToolGlyph::Loop, "Loop", nullptr);
    LoopToolButton->SetAllowAllUp(true);
    LoopToolButton->SetGroupIndex(2);
    LoopToolButton->SetEnabled(false);
    ToolbarSep5 = MakeSeparator(TransportToolbar, "ToolbarSep5");

    TimecodePanel = new TPanel(this);
    TimecodePanel->SetName("TimecodePanel");
    TimecodePanel->SetBounds(0, 0, 54, 15);
    // Stands until the first timer tick with audio on, or Go to Start, replaces it. TimeCodeText
    // does not pad its numbers with zeros.
    TimecodePanel->SetCaption("000 \xC2\xB7 0");
    TimecodePanel->Font().SetStyle(fsBold);
    TimecodePanel->SetHint("Bar Number \xC2\xB7 Beat");
    TimecodePanel->SetShowHint(true);
    TimecodePanel->SetParent(TransportToolbar);
    ToolbarSep6 = MakeSeparator(TransportToolbar, "ToolbarSep6");

    Image1 = new TImage(this);
    Image1->SetName("Image1");
    Image1->SetBounds(0, 0, 16, 16);
    TBitmap tempo;
    DrawToolGlyph(ToolGlyph::Tempo, tempo);
    Image1->SetPicture(tempo);
    Image1->SetTransparent(true);
    Image1->SetParent(TransportToolbar);

    TempoNumberEdit = new KWNumberEdit(this);
    TempoNumberEdit->SetName("TempoNumberEdit");
    TempoNumberEdit->SetBounds(0, 0, 59, 21);
    TempoNumberEdit->SetMin(1.0);
    TempoNumberEdit->SetMax(240.0);
    TempoNumberEdit->SetIncrement(1.0);
    TempoNumberEdit->SetValue(120.0);
    TempoNumberEdit->SetHint("Tempo");
    TempoNumberEdit->SetShowHint(true);
    TempoNumberEdit->SetEditTabStop(true);
    TempoNumberEdit->OnChange = [this](TObject* s, double v) { TempoNumberEditChange(s, v); };
    TempoNumberEdit->SetParent(TransportToolbar);
    MakeSeparator(TransportToolbar, "ToolbarSep7");
    EnableAudioToolButton =
        MakeButton(TransportToolbar, "EnableAudioToolButton", ToolGlyph::EnableAudio, "Enable Audio", &TMainForm::EnableAudioItemClick);
    EnableAudioToolButton->SetAllowAllUp(true);
    EnableAudioToolButton->SetGroupIndex(4);
    EnableMidiControllersToolButton = MakeButton(TransportToolbar, "EnableMidiControllersToolButton",
                                                 ToolGlyph::EnableMidi, "Enable MIDI Controllers", &TMainForm::EnableMIDIControllersItemClick);
    EnableMidiControllersToolButton->SetAllowAllUp(true);
    EnableMidiControllersToolButton->SetGroupIndex(5);

    InputMetersToolbar = MakeToolbar("InputMetersToolbar", "Input Meters", 594);
    InputMetersToolbar->SetPopupMenu(InputMetersPopup);
    OutputMetersToolbar = MakeToolbar("OutputMetersToolbar", "Output Meters", 1223);
    OutputMetersToolbar->SetPopupMenu(OutputMetersPopup);
    // Going through the indexes in order puts the meters into each bar in the order of the name
    // table. SoundInMeter and SoundOutMeter below are second names for meters 0 and 8, not further
    // controls.
    for (int i = 0; i < kMeterCount; ++i)
        MakeMeter(i < 8 ? InputMetersToolbar : OutputMetersToolbar, i, kMeterNames[i]);
    SoundInMeter = Meters[0];
    SoundOutMeter = Meters[8];

}

void TMainForm::DockToolbars() {
    for (TDockToolbar* bar : {StandardToolbar, TransportToolbar, InputMetersToolbar, OutputMetersToolbar})
        bar->SetDockedTo(TopDock);
    // The reactions to docking start with the resource's places taken.
    for (TDockToolbar* bar : {TransportToolbar, InputMetersToolbar, OutputMetersToolbar}) {
        // All three bars share one finishing handler, whatever its name says, since it only ends
        // the arranging of the dock kept in leavingDock_. StandardToolbar has neither handler and
        // moves without any change of layout here.
        bar->OnDockChangingHidden = [this](TObject* s, TDock* d) { ToolbarDockChangingHidden(s, d); };
        bar->OnDockChanged = [this](TObject* s) { OutputMetersToolbarDockChanged(s); };
    }
}

TMenuItem* TMainForm::AddItem(TMenuItem& parent, const char* name, const std::string& caption,
                              void (TMainForm::*handler)(TObject*), const std::string& shortCut,
                              const std::string& hint) {
    // Items are appended, so the order of the calls is the order of the menu. Without a handler an
    // item is a submenu, a separator or has no action; EnableMakerItems relies on the empty
    // OnClick to tell an empty category from a maker.
    auto* item = new TMenuItem(nullptr);  // its parent frees it
    item->SetName(name);
    item->SetCaption(caption);
    item->SetShortCut(shortCut);
    item->SetHint(hint);
    if (handler) item->OnClick = [this, handler](TObject* s) { (this->*handler)(s); };
    parent.Add(item);
    return item;
}

void TMainForm::BuildMenus() {
    MainMenu = new TMainMenu(this);
    MainMenu->SetName("MainMenu");
    TMenuItem& bar = MainMenu->Items();

    // The click of a top-level item comes when its menu opens. The handlers of File, Edit, View
    // and Control use that moment to bring the states of their items up to date.
    FileMenu = AddItem(bar, "FileMenu", "&File", &TMainForm::FileMenuClick, {}, "File related commands");
    FileNewItem = AddItem(*FileMenu, "FileNewItem", "&New", &TMainForm::FileNewItemClick, "Ctrl+N", "Create a new file");
    FileOpenItem = AddItem(*FileMenu, "FileOpenItem", "&Open...", &TMainForm::FileOpenItemClick, "Ctrl+O",
                           "Open an existing file");
    FileReopenItem = AddItem(*FileMenu, "FileReopenItem", "&Reopen");
    FileRevertItem = AddItem(*FileMenu, "FileRevertItem", "Revert", &TMainForm::FileRevertItemClick, {},
                             "Revert current file");
    AddItem(*FileMenu, "N1", "-");
    FileSaveItem = AddItem(*FileMenu, "FileSaveItem", "&Save", &TMainForm::FileSaveItemClick, "Ctrl+S",
                           "Save current file");
    FileSaveAsItem = AddItem(*FileMenu, "FileSaveAsItem", "Save &As...", &TMainForm::FileSaveAsItemClick, {},
                             "Save current file as...");
    AddItem(*FileMenu, "N2", "-");
    ExportAsWaveItem =
        AddItem(*FileMenu, "ExportAsWaveItem", "&Export as Wave File...", &TMainForm::ExportAsWaveItemClick, "Ctrl+E");
    AddItem(*FileMenu, "N3", "-");
    FileExitItem = AddItem(*FileMenu, "FileExitItem", "E&xit", &TMainForm::FileExitItemClick, {}, "Exit the application");

    EditMenu = AddItem(bar, "EditMenu", "&Edit", &TMainForm::EditMenuClick);
    UndoItem = AddItem(*EditMenu, "UndoItem", "&Undo", &TMainForm::UndoItemClick, "Ctrl+Z");
    RedoItem = AddItem(*EditMenu, "RedoItem", "&Redo", &TMainForm::RedoItemClick, "Ctrl+Y");
    AddItem(*EditMenu, "N4", "-");
    CutItem = AddItem(*EditMenu, "CutItem", "Cu&t", &TMainForm::CutItemClick, "Ctrl+X", "Cut to clipboard");
    CopyItem = AddItem(*EditMenu, "CopyItem", "&Copy", &TMainForm::CopyItemClick, "Ctrl+C", "Copy to clipboard");
    PasteItem = AddItem(*EditMenu, "PasteItem", "&Paste", &TMainForm::PasteItemClick, "Ctrl+V", "Paste from clipboard");
    AddItem(*EditMenu, "N5", "-");
    ClearItem = AddItem(*EditMenu, "ClearItem", "Cle&ar", &TMainForm::ClearItemClick, "Del");
    SelectAllItem = AddItem(*EditMenu, "SelectAllItem", "Select A&ll", &TMainForm::SelectAllItemClick, "Ctrl+A");
    AddItem(*EditMenu, "N6", "-");
    SettingsItem = AddItem(*EditMenu, "SettingsItem", "&Settings...", &TMainForm::SettingsItemClick, "F4");
    for (TMenuItem* i : {UndoItem, RedoItem, CutItem, CopyItem, PasteItem, ClearItem, SelectAllItem})
        i->SetEnabled(false);

    ViewMenu = AddItem(bar, "ViewMenu", "&View", &TMainForm::ViewMenuClick);
    ToolbarsItem = AddItem(*ViewMenu, "ToolbarsItem", "&Toolbars", &TMainForm::ToolbarsItemClick);
    StatusBarItem = AddItem(*ViewMenu, "StatusBarItem", "&Status Bar", &TMainForm::StatusBarItemClick);
    AddItem(*ViewMenu, "N7", "-");
    PatcherPaneItem = AddItem(*ViewMenu, "PatcherPaneItem", "&Patcher Pane", &TMainForm::PatcherPaneItemClick);
    PropertiesPaneItem =
        AddItem(*ViewMenu, "PropertiesPaneItem", "P&roperties Pane", &TMainForm::PropertiesPaneItemClick);
    AddItem(*ViewMenu, "N8", "-");
    VolumeControlItem = AddItem(*ViewMenu, "VolumeControlItem", "&Volume Control", &TMainForm::VolumeControlItemClick);
    StatusBarItem->SetChecked(true);
    PatcherPaneItem->SetChecked(true);
    PropertiesPaneItem->SetChecked(true);

    ControlMenu = AddItem(bar, "ControlMenu", "&Control", &TMainForm::ControlMenuClick);
    EnableAudioItem = AddItem(*ControlMenu, "EnableAudioItem", "Enable &Audio", &TMainForm::EnableAudioItemClick);
    EnableMIDIControllersItem = AddItem(*ControlMenu, "EnableMIDIControllersItem", "Enable &MIDI Controllers",
                                        &TMainForm::EnableMIDIControllersItemClick);
    AddItem(*ControlMenu, "N9", "-");
    ConfigureModulationItem = AddItem(*ControlMenu, "ConfigureModulationItem", "Parameter Mo&dulation...",
                                      &TMainForm::ConfigureModulationItemClick, "F3");
    AddItem(*ControlMenu, "N10", "-");
    PlayItem = AddItem(*ControlMenu, "PlayItem", "&Play", &TMainForm::PlayFromStartClick);
    StopItem = AddItem(*ControlMenu, "StopItem", "&Stop", &TMainForm::StopClick);
    LoopItem = AddItem(*ControlMenu, "LoopItem", "&Loop");
    LoopItem->SetEnabled(false);
    AddItem(*ControlMenu, "N11", "-");
    ChaseSyncItem = AddItem(*ControlMenu, "ChaseSyncItem", "&Chase Sync", &TMainForm::ChaseSyncItemClick);
    GenerateSyncItem = AddItem(*ControlMenu, "GenerateSyncItem", "&Generate Sync");
    GenerateSyncItem->SetEnabled(false);

    HelpMenu = AddItem(bar, "HelpMenu", "&Help");
    HelpTopicsItem = AddItem(*HelpMenu, "HelpTopicsItem", "&Help Topics", &TMainForm::HelpTopicsItemClick);
    AddItem(*HelpMenu, "N12", "-");
    AboutItem = AddItem(*HelpMenu, "AboutItem", "&About Sablewire", &TMainForm::AboutItemClick);

    // Never shown: its items move into View > Toolbars when the window is created.
    HiddenToolbarsMenu = AddItem(bar, "Toolbars", "Toolbars");
    HiddenToolbarsMenu->SetVisible(false);
    StandardItem = AddItem(*HiddenToolbarsMenu, "StandardItem", "Standard", &TMainForm::ToolbarItemClick);
    TransportItem = AddItem(*HiddenToolbarsMenu, "TransportItem", "Transport", &TMainForm::ToolbarItemClick);
    InputMetersItem = AddItem(*HiddenToolbarsMenu, "InputMetersItem", "Input Meters", &TMainForm::ToolbarItemClick);
    OutputMetersItem =
        AddItem(*HiddenToolbarsMenu, "OutputMetersItem", "Output Meters", &TMainForm::ToolbarItemClick);

    PatcherPopup = new TPopupMenu(this);
    PatcherPopup->SetName("PatcherPopup");
    TMenuItem& pp = PatcherPopup->Items();
    PatcherEditItem = AddItem(pp, "PatcherEditItem", "Edit", &TMainForm::PatcherEditItemClick);
    PatcherEditItem->SetDefault(true);
    PatcherEditItem->SetEnabled(false);
    PatcherHelpItem = AddItem(pp, "PatcherHelpItem", "Help", &TMainForm::PatcherHelpItemClick);
    PatcherHelpItem->SetEnabled(false);
    AddItem(pp, "N13", "-");
    PatcherDeleteItem = AddItem(pp, "PatcherDeleteItem", "Delete", &TMainForm::PatcherDeleteItemClick);
    PatcherDeleteItem->SetEnabled(false);
    AddItem(pp, "N14", "-");
    PatcherNewItem = AddItem(pp, "PatcherNewItem", "New");

    InputMetersPopup = new TPopupMenu(this);
    InputMetersPopup->SetName("InputMetersPopup");
    InputMetersPopup->OnPopup = [this](TObject* s) { InputMetersPopupPopup(s); };
    OutputMetersPopup = new TPopupMenu(this);
    OutputMetersPopup->SetName("OutputMetersPopup");
    OutputMetersPopup->OnPopup = [this](TObject* s) { OutputMetersPopupPopup(s); };
    for (int i = 0; i < kMeterCount; ++i) {
        TPopupMenu* popup = i < 8 ? InputMetersPopup : OutputMetersPopup;
        // Position and Tag differ for the outputs: AuxOut2 is item 2 of its popup but carries Tag
        // 10. The two popup handlers go by position and MeterItemClick goes by Tag, so this order
        // has to stay that of the name table. The name is set separately because AddItem takes a
        // plain C string.
        TMenuItem* item = AddItem(popup->Items(), "", kMeterNames[i], &TMainForm::MeterItemClick);
        item->SetName(std::string(kMeterNames[i]) + "Item");
        item->Tag = i;
    }
}

// ---------------------------------------------------------------------------
// Create, show, close, destroy

void TMainForm::FormCreate(TObject*) {
    LoadWindowPlacement(*this, *StatusBar);
    LoadMeters();
    plat::Guard([&] { LoadDockLayout(this, Key("Toolbars")); });
    // Every change of focus refreshes the Edit commands, because they act on either the patcher or
    // the focused text control. FormDestroy takes the handler off again; otherwise the global
    // Screen would call into a window that is gone.
    Screen().OnActiveControlChange = [this](TObject* s) { UpdateEditControls(s); };

    for (TMenuItem* item : {StandardItem, TransportItem, InputMetersItem, OutputMetersItem}) ToolbarsItem->Add(item);
    BuildNewMenu();
    // The toolbar items were moved and the New menu filled after the main menu had been attached
    // to the form, so the menu is rebuilt once at the end.
    MainMenu->Rebuild();

    UpdateCaption();
    UpdateTransportState();
    UpdateEditControls(nullptr);
}

// Fills the patcher's New submenu from the document's list of makers. The maker's index is kept in
// the item's Tag, which is later given to CanCreate and CreateContraption. Without a document only
// the empty categories and perhaps the plugins appear.
void TMainForm::BuildNewMenu() {
    for (const char* category : kCategories) AddItem(*PatcherNewItem, "", category);
    SWDocument* doc = SWDocument::Instance();
    const int count = doc ? doc->GetMakerCount() : 0;
    for (int i = 0; i < count; ++i) {
        std::string type, category;
        // A maker that gives no information is left out of the menu, but its index is still
        // counted, so the Tags of the others stay right.
        if (!doc->GetMakerInfo(i, type, category)) continue;
        TMenuItem* parent = PatcherNewItem;
        // An empty category puts the maker directly into the New menu. Otherwise the search stops
        // at the first submenu with that caption, and an unknown category gets a submenu of its
        // own, which later makers of the same category then find.
        if (!category.empty()) {
            parent = nullptr;
            for (int k = 0; k < PatcherNewItem->Count() && !parent; ++k)
                if (PatcherNewItem->Items(k)->Caption() == category) parent = PatcherNewItem->Items(k);
            if (!parent) parent = AddItem(*PatcherNewItem, "", category);
        }
        TMenuItem* item = AddItem(*parent, "", type, &TMainForm::NewContraptionItemClick);
        item->Tag = i;
    }

    auto* plugins = new TMenuItem(nullptr);
    bool found = false;
    // The builder fills the submenu and wires its items to the callback. They too need a maker
    // index in Tag, because NewContraptionItemClick creates from that number.
    if (PluginMenuBuilder())
        found = PluginMenuBuilder()(*plugins, [this](TObject* s) { NewContraptionItemClick(s); });
    if (found) {
        plugins->SetCaption("VST Plugins");
        PatcherNewItem->Add(plugins);
    } else {
        // Only a parent menu would free the item, and this one was never added to any.
        delete plugins;
    }
}

void TMainForm::FormShow(TObject*) {
    if (shown_) return;  // the command line's document opens once
    // Set before the work below, so that another show event raised while the document opens
    // returns at once.
    shown_ = true;
    // The edit commands start out working on the patch.
    PatcherPanel->SetFocus();
    if (commandLine_.documentPath.empty()) return;
    // A window shown maximised may get its full size only after this (the
    // window manager answers later): the document's patcher width is held to
    // the width the window is about to have, not to its restored one.
    if (WindowState() == wsMaximized) {
        const TRect area = plat::WorkAreaOfRect(BoundsRect());
        // The limit is only raised, never lowered. For a work area 1920 wide it becomes at least
        // 1890, so a patcher width of 900 is kept even if the restored window is just 706 wide.
        WinSplit1->SetMaxTargetSize(std::max(WinSplit1->MaxTargetSize(), area.Width() - 30));
    }
    if (SWDocument* doc = SWDocument::Instance()) doc->OpenPath(commandLine_.documentPath);
    SetLastDocumentDir(commandLine_.documentPath);
    // The document is complete by now, so the view, the caption and the command states can be read
    // from it. They are refreshed even if opening failed, and then show what the document holds.
    RebuildPatcher();
    UpdateCaption();
    UpdateTransportState();
    UpdateEditControls(nullptr);
    // Sound comes last, when the document and its view are ready. Both calls are toggles that find
    // audio and clock off at this point. PlayFromStartClick switches audio on by itself, so
    // startClock alone gives both.
    if (commandLine_.startAudio) EnableAudioItemClick(nullptr);
    if (commandLine_.startClock) PlayFromStartClick(nullptr);
}

void TMainForm::FormClose(TObject*, TCloseAction& action) {
    // A command's box or dialog has not returned yet (a close that came in the
    // moment after it went): the command still holds the document that closing
    // would delete. The window stays; the user closes it again.
    if (TApplication::ModalShowing()) {
        action = caNone;
        return;
    }
    SWDocument* doc = SWDocument::Instance();
    // A refusal ends the close before anything has been stopped or stored, and the window goes on
    // as before.
    if (doc && !doc->CanClose()) {
        action = caNone;
        return;
    }
    // Taken now because the path goes with the document. Add ignores an empty path, so a document
    // that was never saved leaves no entry.
    if (doc) recentFiles_->Add(doc->GetPath());
    {
        // The engine is stopped before the contraptions are deleted, because it may still be
        // playing them. The guard keeps a failure in here from ending the close halfway.
        HourGlass wait;
        plat::Guard([&] {
            if (RealTimeEngine) {
                RealTimeEngine->DisableMidiControllers();
                RealTimeEngine->DisableChaseSync();
                RealTimeEngine->StopAudio();
            }
        });
    }
    SaveSoundFilePaths();
    // The boxes carried the contraptions that go now.
    ClearPatcherView();
    delete doc;
    CPULoadUpdate->SetEnabled(false);
    MeterAndClockUpdate->SetEnabled(false);
    // Frees the window after the close. Its placement, dock layout, meters and recent files are
    // not written here but in the destructor.
    action = caFree;
}

void TMainForm::FormDestroy(TObject*) {
    // A second call returns at once, so the settings are written a single time, from controls that
    // still exist.
    if (destroyed_) return;
    destroyed_ = true;
    Screen().OnActiveControlChange = nullptr;
    // What the window stores is flushed once, when all of it is written.
    plat::SettingsBatch batch;
    plat::Guard([&] { SaveWindowPlacement(*this, *StatusBar); });
    // A layout that cannot be stored must not keep the meters from being stored.
    plat::Guard([&] { SaveDockLayout(this, Key("Toolbars")); });
    SaveMeters();
}

// ---------------------------------------------------------------------------
// Panes

int TMainForm::PaneWidths() const { return Panel2->Width() + WinSplit1->Width() + ScrollBox->Width(); }

// Keeps the patcher's share when the window shrinks. With widths of 180, 3 and 515 the sum is 698;
// a client width of 500 gives 500 * 180 / 698, cut to 128, and the properties pane gets 500 - 128
// - 3 = 369. When the window grows, the patcher keeps its width and the client-aligned pane takes
// the new room.
void TMainForm::FormResize(TObject*) {
    const int cw = ClientWidth();
    if (Panel2->Visible() && ScrollBox->Visible()) {
        // The widths before the window changed, not the properties pane that
        // the platform has already squeezed.
        const int sum = paneFormWidth_ >= 0 && cw != paneFormWidth_ ? paneWidths_ : PaneWidths();
        if (cw < sum && sum > 0) {
            const float ratio = static_cast<float>(Panel2->Width()) / static_cast<float>(sum);
            int w = static_cast<int>(static_cast<float>(cw) * ratio);
            // Leaves at least 30 pixels beside the patcher. With a client width under 30 the
            // result is negative, and the next line makes it 0.
            if (w >= cw - 30) w = cw - 30;
            w = std::max(0, w);
            Panel2->SetWidth(w);
            ScrollBox->SetWidth(std::max(0, cw - Panel2->Width() - WinSplit1->Width()));
        }
    }
    // A window narrower than 31 pixels still leaves a valid limit.
    WinSplit1->SetMaxTargetSize(std::max(1, cw - 30));
    // Recorded last, when the widths are settled. The next resize measures against this pair, and
    // the handler on ScrollBox uses the first of them to tell a moved splitter from a resized
    // window.
    paneFormWidth_ = cw;
    paneWidths_ = PaneWidths();
}

void TMainForm::ShowPatcherPaneBeside() {
    const int cw = ClientWidth();
    Panel2->SetAlign(alLeft);
    // A patcher that filled the window alone would leave no room for the other pane, so it is
    // halved: at a client width of 698 the limit is 668, and a pane of 698 becomes 349. A narrower
    // pane keeps its width.
    if (Panel2->Width() >= cw - 30) Panel2->SetWidth(cw / 2);
    Panel2->Show();
    WinSplit1->Show();
    // The pane may have changed its width while the splitter was hidden, so the splitter is put
    // back at the pane's right edge.
    WinSplit1->SetLeft(Panel2->Left() + Panel2->Width());
}

// Hiding takes the splitter away too and leaves the client-aligned properties pane to fill the
// space. Showing has two cases: beside a visible properties pane the splitter comes back,
// otherwise the patcher fills the window alone. Both panes can be hidden at the same time.
void TMainForm::PatcherPaneItemClick(TObject*) {
    PatcherPaneItem->SetChecked(!PatcherPaneItem->Checked());
    if (!PatcherPaneItem->Checked()) {
        WinSplit1->Hide();
        Panel2->Hide();
    } else if (ScrollBox->Visible()) {
        ShowPatcherPaneBeside();
    } else {
        Panel2->SetAlign(alClient);
        Panel2->Show();
    }
}

void TMainForm::PropertiesPaneItemClick(TObject*) {
    PropertiesPaneItem->SetChecked(!PropertiesPaneItem->Checked());
    if (PropertiesPaneItem->Checked()) {
        // The patcher is narrowed before the other pane appears, so that there is room for it. A
        // hidden patcher is left alone, since PatcherPaneItemClick sets its alignment when it is
        // shown again.
        if (Panel2->Visible()) ShowPatcherPaneBeside();
        ScrollBox->Show();
    } else if (ScrollBox->Visible()) {
        ScrollBox->Hide();
        WinSplit1->Hide();
        Panel2->SetAlign(alClient);
    } else {
        ScrollBox->Hide();
    }
}

// ---------------------------------------------------------------------------
// View and Help menus

void TMainForm::ViewMenuClick(TObject*) {
    // The marks are read from the controls because the pane and status bar commands toggle from
    // the mark. A mark out of step with its control would make the next click ask for the state
    // that is already there.
    StatusBarItem->SetChecked(StatusBar->Visible());
    PatcherPaneItem->SetChecked(Panel2->Visible());
    PropertiesPaneItem->SetChecked(ScrollBox->Visible());
    VolumeControlItem->SetEnabled(plat::MixerDeviceExists());
}

void TMainForm::ToolbarsItemClick(TObject*) {
    StandardItem->SetChecked(StandardToolbar->Visible());
    TransportItem->SetChecked(TransportToolbar->Visible());
    InputMetersItem->SetChecked(InputMetersToolbar->Visible());
    OutputMetersItem->SetChecked(OutputMetersToolbar->Visible());
}

void TMainForm::ToolbarItemClick(TObject* sender) {
    // An unknown sender gives null and changes nothing. The bar's own visibility is inverted, not
    // the check mark, so the mark need not be current.
    TControl* bar = sender == StandardItem    ? static_cast<TControl*>(StandardToolbar)
                    : sender == TransportItem ? TransportToolbar
                    : sender == InputMetersItem ? InputMetersToolbar
                    : sender == OutputMetersItem ? OutputMetersToolbar
                                                  : nullptr;
    if (bar) bar->SetVisible(!bar->Visible());
}

void TMainForm::StatusBarItemClick(TObject*) {
    StatusBar->SetVisible(!StatusBarItem->Checked());
    StatusBarItem->SetChecked(StatusBar->Visible());
}

void TMainForm::VolumeControlItemClick(TObject*) {
    // Asked again because the device may have gone since the menu was opened.
    if (plat::MixerDeviceExists()) plat::LaunchVolumeControl();
}

void TMainForm::HelpTopicsItemClick(TObject*) { plat::Help().ShowContents(); }

void TMainForm::AboutItemClick(TObject*) {
    if (AboutForm) AboutForm->ShowModal();
}

// ---------------------------------------------------------------------------
// Meters

unsigned TMainForm::InputMeterMask() const {
    // Bit i stands for input meter i: SoundIn and AuxIn2 visible give 1 + 4 = 5. OutputMeterMask
    // does the same for the meters from 8 on, starting again at bit 0, and SetMeterMasks turns
    // both numbers back into visibility.
    unsigned m = 0;
    for (int i = 0; i < 8; ++i)
        if (Meters[static_cast<std::size_t>(i)]->Visible()) m |= 1u << i;
    return m;
}

unsigned TMainForm::OutputMeterMask() const {
    unsigned m = 0;
    for (int i = 0; i < 8; ++i)
        if (Meters[static_cast<std::size_t>(8 + i)]->Visible()) m |= 1u << i;
    return m;
}

// Bits above 7 are ignored, so any stored number is accepted. A mask of 0 hides the whole side.
void TMainForm::SetMeterMasks(unsigned input, unsigned output) {
    for (int i = 0; i < 8; ++i) {
        Meters[static_cast<std::size_t>(i)]->SetVisible((input >> i) & 1u);
        Meters[static_cast<std::size_t>(8 + i)]->SetVisible((output >> i) & 1u);
    }
}

void TMainForm::LoadMeters() {
    auto& s = plat::Settings();
    const std::string key = Key("Meters");
    // Without the key, as on a first start, the visibility set by MakeMeter stays.
    if (!s.KeyExists(plat::RegRoot::CurrentUser, key)) return;
    // A value that is missing keeps its meters as they are.
    const auto in = static_cast<unsigned>(
        s.ReadInteger(plat::RegRoot::CurrentUser, key, "InputMeters", static_cast<std::int32_t>(InputMeterMask())));
    const auto out = static_cast<unsigned>(
        s.ReadInteger(plat::RegRoot::CurrentUser, key, "OutputMeters", static_cast<std::int32_t>(OutputMeterMask())));
    SetMeterMasks(in, out);
}

void TMainForm::SaveMeters() {
    auto& s = plat::Settings();
    const std::string key = Key("Meters");
    s.CreateKey(plat::RegRoot::CurrentUser, key);
    s.WriteInteger(plat::RegRoot::CurrentUser, key, "InputMeters", static_cast<std::int32_t>(InputMeterMask()));
    s.WriteInteger(plat::RegRoot::CurrentUser, key, "OutputMeters", static_cast<std::int32_t>(OutputMeterMask()));
}

void TMainForm::InputMetersPopupPopup(TObject*) {
    // MeterItemClick inverts the mark, so the marks have to match the meters each time the popup
    // opens.
    for (int i = 0; i < 8; ++i) InputMetersPopup->Items().Items(i)->SetChecked(Meters[static_cast<std::size_t>(i)]->Visible());
}

void TMainForm::OutputMetersPopupPopup(TObject*) {
    for (int i = 0; i < 8; ++i)
        OutputMetersPopup->Items().Items(i)->SetChecked(Meters[static_cast<std::size_t>(8 + i)]->Visible());
}

void TMainForm::MeterItemClick(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    // The Tag is used as an array index, so a sender that is no menu item, or a Tag outside the
    // range, is turned away first.
    if (!item || item->Tag < 0 || item->Tag >= kMeterCount) return;
    Meters[static_cast<std::size_t>(item->Tag)]->SetVisible(!item->Checked());
}

// Changes size and direction for all eight meters of one side and keeps their positions. Hidden
// meters are included, so one that is shown later already fits the bar.
void TMainForm::LayMeters(bool input, bool horizontal) {
    for (int i = 0; i < 8; ++i) {
        KWMeter* m = Meters[static_cast<std::size_t>(input ? i : 8 + i)];
        if (horizontal) m->SetBounds(m->Left(), m->Top(), 77, 22);
        else m->SetBounds(m->Left(), m->Top(), 22, 77);
        m->SetOrientation(horizontal ? trHorizontal : trVertical);
    }
}

// ---------------------------------------------------------------------------
// Toolbars

void TMainForm::ToolbarDockChangingHidden(TObject* sender, TDock* dockingTo) {
    auto* bar = dynamic_cast<TCustomToolWindow*>(sender);
    if (!bar) return;
    // Remembered before the move, because DockedTo changes with it. Arranging the old dock is
    // suspended until OutputMetersToolbarDockChanged ends it, so the changes below do not each
    // rearrange that dock. A floating bar has no dock and skips this.
    leavingDock_ = bar->DockedTo();
    if (leavingDock_) {
        leavingDock_->BeginArrange();
        // Should the move fail, the dock is not left suspended: OnDockChanged
        // then never comes.
        plat::CallLater([this] { OutputMetersToolbarDockChanged(nullptr); }, this);
    }
    // A null target means that the bar is going to float. The meters then stand upright, as in a
    // side dock, while the transport bar keeps all its controls, as in a top or bottom dock.
    const bool alongEdge = dockingTo == TopDock || dockingTo == BottomDock;
    if (bar == InputMetersToolbar || bar == OutputMetersToolbar) {
        LayMeters(bar == InputMetersToolbar, alongEdge);
    } else if (bar == TransportToolbar) {
        const bool wide = alongEdge || !dockingTo;
        // The pointers are of different types, so the element type has to be written out; a bare
        // braced list would not compile.
        for (TControl* c : std::initializer_list<TControl*>{Image1, ToolbarSep5, ToolbarSep6, TempoNumberEdit, TimecodePanel})
            c->SetVisible(wide);
    }
}

void TMainForm::OutputMetersToolbarDockChanged(TObject*) {
    if (TDock* dock = leavingDock_) {
        // Cleared before the dock arranges, so a call that comes in again, or the queued one after
        // a normal move, finds nothing left to end. Each BeginArrange is matched by one
        // EndArrange.
        leavingDock_ = nullptr;
        dock->EndArrange();
    }
}

// ---------------------------------------------------------------------------
// The document and edit commands

void TMainForm::UpdateCaption() {
    SWDocument* doc = SWDocument::Instance();
    std::string title = doc ? doc->GetTitle() : std::string();
    // No document and a document without a title look the same: "Untitled - Sablewire".
    SetCaption((title.empty() ? std::string("Untitled") : title) + " - Sablewire");
}

// The one test by which the Edit commands choose between boxes and text.
bool TMainForm::PatcherHasFocus() const { return PatcherPanel->Focused(); }

void TMainForm::UpdateEditControls(TObject*) {
    const bool patcher = PatcherHasFocus();
    // The patcher is no text control: its text actions answer 0.
    const plat::TextEditActions text = plat::TextEditActions::OfFocus();
    UndoItem->SetEnabled(text.CanUndo());
    bool cut, clear, paste;
    if (patcher) {
        // Cut and Copy need at least one box, because lines are copied only together with the
        // boxes at their ends. Clear also accepts a selection of lines alone.
        cut = PatcherPanel->GetSelectedNodeCount() >= 1;
        clear = cut || PatcherPanel->GetSelectedConnectionCount() > 0;
        // For the patch the clipboard must hold a patch fragment; other text enables Paste only
        // for a text control.
        paste = ClipboardHasContraptions();
    } else {
        cut = clear = text.HasSelection();
        paste = plat::Clipboard().HasText();
    }
    CutItem->SetEnabled(cut);
    CutToolButton->SetEnabled(cut);
    CopyItem->SetEnabled(cut);
    CopyToolButton->SetEnabled(cut);
    ClearItem->SetEnabled(clear);
    PasteItem->SetEnabled(paste);
    PasteToolButton->SetEnabled(paste);
    SelectAllItem->SetEnabled(true);
}

// Detached, the view can be cleared and refilled without the document hearing of it. With the
// handlers attached, removing a box could be taken for the user deleting its contraption.
// OnMoveNode stays attached all the time.
void TMainForm::AttachPatcherEvents(bool attach) {
    if (!attach) {
        PatcherPanel->OnCreateConnection = nullptr;
        PatcherPanel->OnDeleteConnection = nullptr;
        PatcherPanel->OnDeleteNode = nullptr;
        return;
    }
    PatcherPanel->OnCreateConnection = [this](TObject* s, KWPatcherConnection* c, bool& a) {
        PatcherPanelCreateConnection(s, c, a);
    };
    PatcherPanel->OnDeleteConnection = [this](TObject* s, KWPatcherConnection* c, bool& a) {
        PatcherPanelDeleteConnection(s, c, a);
    };
    PatcherPanel->OnDeleteNode = [this](TObject* s, KWPatcherNode* n) { PatcherPanelDeleteNode(s, n); };
}

void TMainForm::ClearPatcherView() {
    AttachPatcherEvents(false);
    PatcherPanel->Clear();
    // The index referred to the old boxes and would otherwise name a different one after a
    // rebuild.
    pressedNode_ = -1;
    AttachPatcherEvents(true);
}

// Links box and contraption both ways: the box carries the contraption as its data, and SetNode
// tells the contraption its box, which lines need later. Contraptions store places in the patch
// and boxes have places in the view. With a scroll shift of -50, a contraption stored at 120 gets
// its box at 70.
KWPatcherNode* TMainForm::AddNodeFor(SWContraption& c) {
    int x = 0, y = 0;
    c.GetPosition(x, y);
    const TPoint shift = PatcherPanel->ScrollOffset();
    KWPatcherNode* node =
        PatcherPanel->AddNode(x + shift.x, y + shift.y, c.GetName(), c.GetInletCount(), c.GetOutletCount(), &c);
    c.SetNode(node);
    return node;
}

void TMainForm::RebuildPatcher() {
    // Declared before the batch and so destroyed after it: the batch finishes while painting is
    // still held, and the window is then drawn with the complete view.
    UpdatesHeld hold(*this);
    SWDocument* doc = SWDocument::Instance();
    if (doc) TempoNumberEdit->SetValue(doc->GetTempo());
    // Every box and line goes in before the view is drawn, once.
    KWPatcherPanel::Batch batch(*PatcherPanel);
    AttachPatcherEvents(false);
    PatcherPanel->Clear();
    pressedNode_ = -1;
    const int count = doc ? doc->GetContraptionCount() : 0;
    for (int i = 0; i < count; ++i) AddNodeFor(*doc->GetContraption(i));
    // A second pass, because a line needs the boxes at both its ends and a source may come later
    // in the list than its destination. Each contraption lists what comes into it, and
    // GetConnection answers false past the last entry, which ends the inner loop.
    for (int i = 0; i < count; ++i) {
        SWContraption* c = doc->GetContraption(i);
        SWContraption::Connection k;
        for (int j = 0; c->GetConnection(j, k); ++j)
            if (k.source && k.source->GetNode())
                PatcherPanel->AddConnection(k.source->GetNode(), k.outlet, c->GetNode(), k.inlet);
    }
    AttachPatcherEvents(true);
    PatcherPanel->RecomputeRange();
}

void TMainForm::FileMenuClick(TObject*) {
    SWDocument* doc = SWDocument::Instance();
    bool canSave = false, canRevert = false;
    // Both flags start false, so Save and Revert are disabled when there is no document.
    if (doc) doc->GetCommandStates(canSave, canRevert);
    FileSaveItem->SetEnabled(canSave);
    FileRevertItem->SetEnabled(canRevert);
    // Rebuilt each time the menu opens, so the Tags match the list as it stands when
    // FileReopenItemClick looks up an entry.
    recentFiles_->BuildMenu(*FileReopenItem, [this](TObject* s) { FileReopenItemClick(s); });
    ExportAsWaveItem->SetEnabled(RealTimeEngine && RealTimeEngine->HasSoundOut());
}

// New, Open and Reopen leave a document: its path goes into the recent files
// once the new one is there. A command that fails or is cancelled leaves the
// view as it was; the caption follows in any case (a file read only in part
// leaves the document untitled).
void TMainForm::ReplaceDocument(const std::function<bool(SWDocument&)>& load, bool leftIsRecent) {
    SWDocument* doc = SWDocument::Instance();
    if (!doc) return;
    // Read before loading, because the same document object carries the new path afterwards.
    const std::string left = doc->GetPath();
    if (load(*doc)) {
        // The new document may use other inputs and outputs, so the engine is told before the view
        // is rebuilt.
        if (RealTimeEngine) RealTimeEngine->UpdateAudioPorts();
        if (leftIsRecent) recentFiles_->Add(left);
        RebuildPatcher();
    }
    UpdateCaption();
    UpdateTransportState();
    UpdateEditControls(nullptr);
}

void TMainForm::FileNewItemClick(TObject*) {
    ReplaceDocument([](SWDocument& d) { return d.New(); }, true);
}

void TMainForm::FileOpenItemClick(TObject*) {
    ReplaceDocument([](SWDocument& d) { return d.Open(); }, true);
}

void TMainForm::FileReopenItemClick(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    if (!item || !SWDocument::Instance()) return;
    // This is a copy. ReplaceDocument may reorder the list while the load function still uses the
    // path.
    const std::string path = recentFiles_->Entry(static_cast<int>(item->Tag));
    if (path.empty()) return;
    SetLastDocumentDir(path);
    ReplaceDocument([&](SWDocument& d) { return d.OpenPath(path); }, true);
}

void TMainForm::FileRevertItemClick(TObject*) {
    // The same file is read again, so no document is left and the recent files stay as they are.
    ReplaceDocument([](SWDocument& d) { return d.Revert(); }, false);
}

void TMainForm::FileSaveItemClick(TObject*) {
    if (SWDocument* doc = SWDocument::Instance()) doc->Save();
    UpdateCaption();
}

void TMainForm::FileSaveAsItemClick(TObject*) {
    if (SWDocument* doc = SWDocument::Instance()) doc->SaveAs();
    // The title can change with the new name. The caption is set even if the user cancels, which
    // then shows the old title again.
    UpdateCaption();
}

void TMainForm::ExportAsWaveItemClick(TObject*) {
    Transport([&] {
        // Noted before audio is stopped, so that it comes back only if it was on. When this is
        // true the engine exists, which is why the calls below need no further test.
        const bool audio = RealTimeEngine && RealTimeEngine->IsAudioEnabled();
        if (audio) {
            // The hourglass covers only the stopping; it is gone before the dialog opens.
            HourGlass wait;
            RealTimeEngine->StopAudio();
        }
        if (ExportAsWaveForm) ExportAsWaveForm->ShowModal();
        if (audio) RealTimeEngine->StartAudio();
    });
}

void TMainForm::FileExitItemClick(TObject*) { Close(); }

void TMainForm::EditMenuClick(TObject* sender) { UpdateEditControls(sender); }

void TMainForm::UndoItemClick(TObject*) {
    if (!PatcherHasFocus()) plat::TextEditActions::OfFocus().Undo();
    UpdateEditControls(nullptr);
}

void TMainForm::RedoItemClick(TObject*) {}

void TMainForm::CutItemClick(TObject*) {
    if (PatcherHasFocus()) {
        // Pasted again, the boxes come back where they were.
        CopySelectionToClipboard();
        // The copy comes first, while the boxes and their contraptions still exist. The deletion
        // then reaches the document through the panel's delete handlers.
        DeletePatcherSelection();
        if (RealTimeEngine) RealTimeEngine->UpdateAudioPorts();
    } else {
        plat::TextEditActions::OfFocus().Cut();
    }
    UpdateEditControls(nullptr);
}

void TMainForm::CopyItemClick(TObject*) {
    if (PatcherHasFocus()) {
        // The next paste lands beside the copied boxes.
        if (CopySelectionToClipboard()) {
            // The copy has just set the offset to the top left corner of the selection. With a
            // corner at 40, 60 the next paste lands at 65, 85. A cut leaves this step out.
            pasteOffsetX_ += 25;
            pasteOffsetY_ += 25;
        }
    } else {
        plat::TextEditActions::OfFocus().Copy();
    }
    UpdateEditControls(nullptr);
}

void TMainForm::PasteItemClick(TObject*) {
    if (PatcherHasFocus()) {
        // Tested again because another program may have changed the clipboard since the command
        // was enabled.
        if (ClipboardHasContraptions()) {
            PasteFromClipboard();
            if (RealTimeEngine) RealTimeEngine->UpdateAudioPorts();
            UpdateTransportState();
        }
    } else {
        plat::TextEditActions::OfFocus().Paste();
    }
    UpdateEditControls(nullptr);
}

void TMainForm::ClearItemClick(TObject*) {
    if (PatcherHasFocus()) {
        DeletePatcherSelection();
        if (RealTimeEngine) RealTimeEngine->UpdateAudioPorts();
    } else {
        plat::TextEditActions::OfFocus().Clear();
    }
    UpdateEditControls(nullptr);
}

void TMainForm::DeletePatcherSelection() {
    // The processing order is rebuilt once for the whole selection, and the transport and the
    // Edit commands (which read the clipboard) are brought in line once, not after each box
    // and line: each cost as much as the patch or the clipboard, and a large selection took
    // the square of its size. Every box and line still goes on its own, under the locks.
    {
        SWDocument* doc = SWDocument::Instance();
        // The optional creates the hold only when there is a document, yet keeps it to the end of
        // the block. Locals go in reverse order, so the flag below is cleared before the hold is
        // released.
        std::optional<SWDocument::OrderHold> hold;
        if (doc) hold.emplace(*doc);
        // A guard object resets the flag even when the deletion throws. Left set, it would keep
        // later single deletions from refreshing the transport and the Edit commands.
        struct Deleting {
            explicit Deleting(bool& flag) : flag_(flag) { flag_ = true; }
            ~Deleting() { flag_ = false; }
            Deleting(const Deleting&) = delete;
            Deleting& operator=(const Deleting&) = delete;
            bool& flag_;
        } deleting(deletingSelection_);
        // PatcherPanelDeleteNode sets this when a contraption has gone. If only lines were
        // selected it stays false and the transport is not refreshed.
        transportDue_ = false;
        PatcherPanel->DeleteSelection();
    }
    // Placed after the block, so the processing order is no longer held back when the state is
    // read. The Edit commands are left to the callers, which refresh them at their end.
    if (transportDue_) UpdateTransportState();
    transportDue_ = false;
}

void TMainForm::SelectAllItemClick(TObject*) {
    if (PatcherHasFocus()) PatcherPanel->SelectAll();
    else plat::TextEditActions::OfFocus().SelectAll();
    UpdateEditControls(nullptr);
}

void TMainForm::SettingsItemClick(TObject*) {
    if (SettingsForm) SettingsForm->ShowModal();
}

bool TMainForm::ClipboardHasContraptions() const {
    plat::ClipboardService& clip = plat::Clipboard();
    // The first test avoids fetching the clipboard when it holds no text at all.
    return clip.HasText() && IsPatchFragmentText(clip.GetText());
}

// Writes the selected boxes, with the lines between them, to the clipboard as text and sets the
// paste offset to their corner. When there is nothing to copy it answers false and leaves both the
// clipboard and the offset alone.
bool TMainForm::CopySelectionToClipboard() {
    const int count = PatcherPanel->GetSelectedNodeCount();
    if (count == 0) return false;
    // Places in the patch, whatever the view's scrolling.
    const TPoint shift = PatcherPanel->ScrollOffset();
    std::vector<SWContraption*> contraptions;
    int left = std::numeric_limits<int>::max(), top = std::numeric_limits<int>::max();
    for (int i = 0; i < count; ++i) {
        KWPatcherNode* n = PatcherPanel->GetSelectedNode(i);
        auto* c = static_cast<SWContraption*>(n->Data);
        if (!c) continue;
        // The reverse of AddNodeFor: the scroll shift is taken off the box's place. The
        // contraption gets the result before the fragment is written. The minimums below find the
        // corner of the whole selection, and they stay at their huge start value only if no box
        // had a contraption.
        c->SetPosition(n->Left - shift.x, n->Top - shift.y);
        left = std::min(left, n->Left - shift.x);
        top = std::min(top, n->Top - shift.y);
        contraptions.push_back(c);
    }
    if (contraptions.empty()) return false;
    std::vector<SWFragmentLink> links;
    for (int i = 0; i < PatcherPanel->ConnectionCount(); ++i) {
        KWPatcherConnection* k = PatcherPanel->Connections(i);
        // A line is copied only if both its ends are; one leading out of the selection would refer
        // to a box that the fragment does not contain. The Data tests match the boxes skipped in
        // the loop above.
        if (!k->FromNode->Selected || !k->ToNode->Selected || !k->FromNode->Data || !k->ToNode->Data) continue;
        links.push_back({static_cast<SWContraption*>(k->FromNode->Data), k->OutletIndex,
                         static_cast<SWContraption*>(k->ToNode->Data), k->InletIndex});
    }
    plat::Clipboard().SetText(WritePatchFragment(contraptions, links, left, top));
    // Places in the fragment are counted from this corner, so a paste with this offset puts the
    // boxes exactly where they were.
    pasteOffsetX_ = left;
    pasteOffsetY_ = top;
    return true;
}

void TMainForm::PasteFromClipboard() {
    SWDocument* doc = SWDocument::Instance();
    if (!doc) return;
    SWPastedFragment pasted;
    std::string why;
    // When this fails, neither the view nor the paste offset has been touched yet, so the message
    // is all that remains to be done.
    if (!PastePatchFragment(*doc, plat::Clipboard().GetText(), pasted, why)) {
        plat::Messages().Show(SWDocument::kMessageCaption,
                              "The clipboard's patch cannot be pasted: " + why + ".\n\nNothing has been pasted.",
                              plat::MsgButtons::Ok, plat::MsgIcon::Warning);
        return;
    }
    {
        UpdatesHeld hold(*this);
        std::vector<KWPatcherNode*> nodes;
        for (SWContraption* c : pasted.contraptions) {
            int x = 0, y = 0;
            c->GetPosition(x, y);
            // The offset is added to the place within the fragment. This has to come before
            // AddNodeFor, which reads the place to position the box.
            c->SetPosition(pasteOffsetX_ + x, pasteOffsetY_ + y);
            nodes.push_back(AddNodeFor(*c));
        }
        // By now every pasted contraption has its box, so GetNode answers for both ends of each
        // line.
        for (const SWFragmentLink& l : pasted.links)
            PatcherPanel->AddConnection(l.source->GetNode(), l.outlet, l.destination->GetNode(), l.inlet);
        // The pasted boxes become the whole selection, so the user can move or delete them
        // together.
        PatcherPanel->ClearSelection();
        for (KWPatcherNode* n : nodes) PatcherPanel->SelectNode(n);
        PatcherPanel->RecomputeRange();
    }
    // Copied with its editor open, a contraption comes with its editor.
    SWContraption::ShowRequestedForms(pasted.contraptions);
    // Each paste moves the next one on: after a copy with its corner at 40, 60 the pastes land at
    // 65, 85 and then at 90, 110.
    pasteOffsetX_ += 25;
    pasteOffsetY_ += 25;
}

// ---------------------------------------------------------------------------
// Patcher events, transport, timers and status bar

std::string TMainForm::TimeCodeText(std::int64_t ticks) {
    // Floored, so that a position before the start still reads sensibly.
    const std::int64_t beats = ticks >= 0 ? ticks / 24 : -((-ticks + 23) / 24);
    // A beat is 24 ticks and a bar four beats; bars count from 0 and beats from 1. So 100 ticks
    // are 4 whole beats and read as bar 1, beat 1. One tick before the start gives beat -1
    // overall, which reads as bar -1, beat 4; plain division would round it to zero and show the
    // first beat of bar 0.
    const std::int64_t bar = beats >= 0 ? beats / 4 : -((-beats + 3) / 4);
    const std::int64_t beat = beats - bar * 4 + 1;
    return std::to_string(bar) + " \xC2\xB7 " + std::to_string(beat);
}

template <typename F>
void TMainForm::Transport(F&& command) {
    // The state is refreshed on either way out. A command can fail halfway, for example with the
    // clock running and audio not started, and the buttons then have to show what is really the
    // case. The bare throw passes the original exception on.
    try {
        command();
    } catch (...) {
        UpdateTransportState();
        throw;
    }
    UpdateTransportState();
}

// Takes everything from the document and the engine and nothing from the controls, so it can
// follow any change, including those the engine reports by message. A missing document or engine
// counts as switched off.
void TMainForm::UpdateTransportState() {
    SWDocument* doc = SWDocument::Instance();
    const bool playing = doc && doc->IsClockRunning();
    PlayToolButton->SetDown(playing);
    PlayItem->SetChecked(playing);
    const bool audio = RealTimeEngine && RealTimeEngine->IsAudioEnabled();
    const bool midi = RealTimeEngine && RealTimeEngine->AreMidiControllersEnabled();
    EnableAudioItem->SetChecked(audio);
    EnableAudioToolButton->SetDown(audio);
    if (audio) {
        MeterAndClockUpdate->SetEnabled(true);
        CPULoadUpdate->SetEnabled(true);
    } else {
        // MIDI controllers alone still need this timer, because its tick also flushes the editors.
        MeterAndClockUpdate->SetEnabled(midi);
        CPULoadUpdate->SetEnabled(false);
        // No tick will update these any more, so the last levels, the load text and the red mark
        // would otherwise stay on the screen.
        for (KWMeter* m : Meters) m->Reset();
        StatusBar->Panel(0).SetText({});
        dropoutShown_ = false;
    }
    EnableMidiControllersToolButton->SetDown(midi);
    EnableMIDIControllersItem->SetChecked(midi);
    ChaseSyncItem->SetChecked(RealTimeEngine && RealTimeEngine->IsChaseSyncEnabled());
}

int TMainForm::TopNodeAt(int x, int y) const {
    // Searched from the last box to the first, because later boxes lie on top; where two overlap,
    // the visible one is found. The answer is an index, or -1 for empty ground.
    for (int i = PatcherPanel->NodeCount() - 1; i >= 0; --i)
        if (PatcherPanel->Nodes(i)->Rect().Contains(x, y)) return i;
    return -1;
}

SWContraption* TMainForm::PressedContraption() const {
    // The index may be older than the list of boxes, so it is checked at each use. A box without a
    // contraption gives null as well, and callers have to test for it.
    if (pressedNode_ < 0 || pressedNode_ >= PatcherPanel->NodeCount()) return nullptr;
    return static_cast<SWContraption*>(PatcherPanel->Nodes(pressedNode_)->Data);
}

void TMainForm::EnableMakerItems(TMenuItem& menu) {
    SWDocument* doc = SWDocument::Instance();
    for (int i = 0; i < menu.Count(); ++i) {
        TMenuItem* item = menu.Items(i);
        // An item with children is a submenu and is entered in turn; one with a click handler is a
        // maker. An item with neither, such as an empty category, keeps its state.
        if (item->Count() > 0) EnableMakerItems(*item);
        else if (item->OnClick) item->SetEnabled(doc && doc->CanCreate(static_cast<int>(item->Tag)));
    }
}

void TMainForm::NewContraptionItemClick(TObject* sender) {
    auto* item = dynamic_cast<TMenuItem*>(sender);
    SWDocument* doc = SWDocument::Instance();
    if (!item || !doc) return;
    SWContraption* c = doc->CreateContraption(static_cast<int>(item->Tag));
    // Without a contraption no box is added, and the view and the commands stay as they were.
    if (!c) return;
    const TPoint shift = PatcherPanel->ScrollOffset();
    // The new box goes to where the mouse was last pressed, which for the popup is where it was
    // opened. The scroll shift is taken off here and added again by AddNodeFor.
    c->SetPosition(lastPressX_ - shift.x, lastPressY_ - shift.y);
    AddNodeFor(*c);
    if (RealTimeEngine) RealTimeEngine->UpdateAudioPorts();
    UpdateTransportState();
    UpdateEditControls(nullptr);
}

void TMainForm::PatcherPanelMouseDown(TObject*, TMouseButton button, TShiftState, int x, int y) {
    lastPressX_ = x;
    lastPressY_ = y;
    // Recorded for every button, because the double click and the popup commands come later and
    // act on this box.
    pressedNode_ = TopNodeAt(x, y);
    if (button != mbRight) return;
    SWContraption* c = PressedContraption();
    // Edit needs a contraption that has a form, Help just a contraption. Both are set on the right
    // press, before a choice can be made in the popup.
    PatcherEditItem->SetEnabled(c && c->HasForm());
    PatcherHelpItem->SetEnabled(c != nullptr);
    EnableMakerItems(*PatcherNewItem);
}

void TMainForm::PatcherPanelDblClick(TObject*) {
    SWContraption* c = PressedContraption();
    if (c && c->HasForm()) c->ShowForm();
}

void TMainForm::PatcherPanelCreateConnection(TObject*, KWPatcherConnection* k, bool& abort) {
    SWDocument* doc = SWDocument::Instance();
    auto* from = static_cast<SWContraption*>(k->FromNode->Data);
    auto* to = static_cast<SWContraption*>(k->ToNode->Data);
    // What the patch does not take, the view does not show.
    abort = !(doc && from && to && doc->Connect(*from, k->OutletIndex, *to, k->InletIndex));
}

void TMainForm::PatcherPanelDeleteConnection(TObject*, KWPatcherConnection* k, bool&) {
    SWDocument* doc = SWDocument::Instance();
    auto* from = static_cast<SWContraption*>(k->FromNode->Data);
    auto* to = static_cast<SWContraption*>(k->ToNode->Data);
    // A box whose contraption has already been deleted has empty Data, and the document is then
    // not asked.
    if (doc && from && to) doc->Disconnect(*from, k->OutletIndex, *to, k->InletIndex);
    if (!deletingSelection_) UpdateEditControls(nullptr);
}

void TMainForm::PatcherPanelDeleteNode(TObject*, KWPatcherNode* node) {
    SWDocument* doc = SWDocument::Instance();
    auto* c = static_cast<SWContraption*>(node->Data);
    // Removing a box moves the indexes of those after it, so the remembered one is dropped, even
    // when there is nothing to delete below.
    pressedNode_ = -1;
    if (!doc || !c) return;
    // The box outlives its contraption for a moment. Emptying the pointer first means that a later
    // event for this box finds null, not a deleted object.
    node->Data = nullptr;
    doc->DeleteContraption(c);  // under the context lock, then the graph lock
    if (RealTimeEngine) RealTimeEngine->UpdateAudioPorts();
    if (deletingSelection_) {
        // During the deletion of a selection the need is only noted, and DeletePatcherSelection
        // refreshes once for all boxes.
        transportDue_ = true;
        return;
    }
    UpdateTransportState();
    UpdateEditControls(nullptr);
}

void TMainForm::PatcherPanelMoveNode(TObject*, KWPatcherNode* node) {
    auto* c = static_cast<SWContraption*>(node->Data);
    if (!c) return;
    const TPoint shift = PatcherPanel->ScrollOffset();
    c->SetPosition(node->Left - shift.x, node->Top - shift.y);
    // Marked separately because SetPosition is also used when copying, which must not count as a
    // change; here the user has moved the box.
    c->SetDocumentModified();
}

void TMainForm::PatcherEditItemClick(TObject*) {
    if (SWContraption* c = PressedContraption()) c->ShowForm();
}

void TMainForm::PatcherHelpItemClick(TObject*) {
    if (SWContraption* c = PressedContraption()) c->ShowHelp();
}

// Deleting goes through Clear, Cut and the view's own Delete key.
void TMainForm::PatcherDeleteItemClick(TObject*) {}

void TMainForm::ControlMenuClick(TObject*) {
    // Asked when the menu opens, as the answers can change with the devices and the settings.
    // Without an engine all three items are disabled.
    EnableAudioItem->SetEnabled(RealTimeEngine && RealTimeEngine->CanEnableAudio());
    EnableMIDIControllersItem->SetEnabled(RealTimeEngine && RealTimeEngine->CanEnableMidiControllers());
    ChaseSyncItem->SetEnabled(RealTimeEngine && RealTimeEngine->CanChaseSync());
}

void TMainForm::EnableAudioItemClick(TObject*) {
    if (!RealTimeEngine) return;
    Transport([&] {
        // The check mark serves as the current state for the toolbar button too.
        // UpdateTransportState keeps it equal to the engine's state, while the button may already
        // have moved with the click.
        if (EnableAudioItem->Checked()) {
            HourGlass wait;
            RealTimeEngine->StopAudio();
        } else {
            WaitForSamples();
            StartAudio();
        }
    });
}

// Waits under its own hourglass, so the cursor is back to normal before audio is started.
void TMainForm::WaitForSamples() {
    HourGlass wait;
    WaitForLoads();
}

// Uses the engine without a null test; EnableAudioItemClick and Play make that test before they
// call it.
void TMainForm::StartAudio() { StartAudioWhereItPlays(*RealTimeEngine); }

void TMainForm::ReportMidiInputFailure(const std::string& why) {
    plat::Messages().Show(SWDocument::kMessageCaption,
                          "The MIDI input could not be opened." + (why.empty() ? std::string() : "\n" + why),
                          plat::MsgButtons::Ok, plat::MsgIcon::Warning);
}

void TMainForm::EnableMIDIControllersItemClick(TObject*) {
    if (!RealTimeEngine) return;
    Transport([&] {
        if (EnableMIDIControllersItem->Checked()) {
            RealTimeEngine->DisableMidiControllers();
            // What the controllers changed last still reaches the editors.
            TContraptionForm::FlushAllEditors();
        } else if (RealTimeEngine->CanEnableMidiControllers() && !RealTimeEngine->EnableMidiControllers()) {
            // Reached only when enabling was tried and failed. If the engine cannot enable the
            // controllers at the moment, no message appears and only the state is refreshed.
            ReportMidiInputFailure(RealTimeEngine->ControllersInput().LastErrorText());
        }
    });
}

void TMainForm::ConfigureModulationItemClick(TObject*) { TConfigAutomationForm::Instance().Execute(nullptr, -1); }

// Play is a toggle: a running clock stops, a standing one starts, with audio
// switched on when it is off.
void TMainForm::Play(bool fromStart) {
    SWDocument* doc = SWDocument::Instance();
    if (!doc) return;
    Transport([&] {
        if (doc->IsClockRunning()) {
            doc->StopClock();
            // Leaves the lambda, not the method's wrapper, so Transport still refreshes the state
            // after a stop.
            return;
        }
        // The first block plays the samples that are still loading, unless they take too long.
        WaitForSamples();
        if (fromStart) doc->SetClockPosition(0.0);
        // The clock starts before audio is switched on, so the first block already finds it
        // running, at the position set above.
        doc->StartClock();
        if (RealTimeEngine && !RealTimeEngine->IsAudioEnabled()) StartAudio();
    });
}

void TMainForm::PlayFromStartClick(TObject*) { Play(true); }

void TMainForm::PlayToolButtonClick(TObject*) { Play(false); }

void TMainForm::StopClick(TObject*) {
    if (SWDocument* doc = SWDocument::Instance()) doc->StopClock();
    // Also refreshed without a document, so a button that moved with the click goes back to the
    // real state.
    UpdateTransportState();
}

void TMainForm::GTSToolButtonClick(TObject*) {
    if (SWDocument* doc = SWDocument::Instance()) {
        doc->StopClock();
        doc->SetClockPosition(0.0);
    }
    // Written here because the timer changes the caption only while audio is on; with audio off
    // the old position would stay.
    TimecodePanel->SetCaption(kTimeCodeAtStart);
    UpdateTransportState();
}

void TMainForm::ChaseSyncItemClick(TObject*) {
    if (!RealTimeEngine) return;
    Transport([&] {
        if (ChaseSyncItem->Checked()) {
            RealTimeEngine->DisableChaseSync();
        } else if (RealTimeEngine->CanChaseSync() && !RealTimeEngine->EnableChaseSync()) {
            // The failure may lie with either input, so the text of the sync input is used first
            // and that of the controllers' input when it is empty. With both empty the message
            // gives no reason.
            std::string why = RealTimeEngine->SyncInput().LastErrorText();
            if (why.empty()) why = RealTimeEngine->ControllersInput().LastErrorText();
            ReportMidiInputFailure(why);
        }
    });
}

void TMainForm::TempoNumberEditChange(TObject*, double value) {
    if (SWDocument* doc = SWDocument::Instance()) doc->SetTempo(value);
}

void TMainForm::MeterAndClockUpdateTimer(TObject*) {
    if (!RealTimeEngine) return;
    // Meters and bar counter need running audio. The flush at the end does not, since this timer
    // also runs for the MIDI controllers alone.
    if (RealTimeEngine->IsAudioEnabled()) {
        // Taken once per tick, so all meters and the bar counter show the same reading.
        const TRealTimeEngine::MeterSnapshot snap = RealTimeEngine->GetMeterSnapshot();
        for (int i = 0; i < kMeterCount; ++i) {
            KWMeter* m = Meters[static_cast<std::size_t>(i)];
            m->SetValues(0, snap.peaks[i][0]);
            m->SetValues(1, snap.peaks[i][1]);
        }
        TimecodePanel->SetCaption(TimeCodeText(snap.position));
    }
    // Also the preset recalls that program changes asked for.
    if (RealTimeEngine->AreMidiControllersEnabled()) TContraptionForm::FlushAllEditors();
}

void TMainForm::CPULoadUpdateTimer(TObject*) {
    if (!RealTimeEngine) return;
    // With audio on and nothing to play to (every output gone, or none with a device) the
    // stream does not run, and the times of its last buffers would stand still as its load.
    const KWWaveStream& stream = RealTimeEngine->WaveStream();
    const double load = stream.Active() ? stream.CpuLoad() : 0.0;
    char text[64];
    // A load of 0.1234 becomes "CPU Load: 12.34". Longer text would be cut at the size of the
    // buffer, not written past it.
    std::snprintf(text, sizeof text, "CPU Load: %3.2f", load * 100.0);
    // Taken here rather than when painting, so that a repaint for any other
    // reason neither uses up nor shows a dropout at the wrong time.
    const bool dropout = RealTimeEngine->TakeDropoutFlag();
    // The text can stay the same while the colour has to change, so the bar is repainted whenever
    // the dropout state differs from that of the last tick.
    const bool recolour = dropout != dropoutShown_;
    dropoutShown_ = dropout;
    StatusBar->Panel(0).SetText(text);
    if (recolour) StatusBar->Invalidate();
}

void TMainForm::StatusBarDrawPanel(TStatusBar* bar, TStatusPanel* panel, const TRect& rect) {
    // Only the load panel is drawn here, and only with audio on; UpdateTransportState empties its
    // text when audio goes off.
    if (!panel || panel->Index() != 0 || !RealTimeEngine || !RealTimeEngine->IsAudioEnabled()) return;
    TCanvas& c = bar->Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect(rect);
    c.Font().SetColor(dropoutShown_ ? clRed : clBtnText);
    // The two-pixel inset applies to the text alone; the whole panel was filled above, so nothing
    // of a longer old text remains.
    TRect r{rect.Left + 2, rect.Top + 2, rect.Right, rect.Bottom};
    c.DrawText(panel->Text(), r, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
}

// Takes three messages for the window and passes all others to TForm, which still needs them for
// its ordinary work.
void TMainForm::Dispatch(TMessage& message) {
    switch (message.Msg) {
        case kHelpMessage: WMHelp(message); return;
        case TRealTimeEngine::kClockStartedMessage: WMSyncStarted(message); return;
        case TRealTimeEngine::kClockStoppedMessage: WMSyncStopped(message); return;
        default: TForm::Dispatch(message);
    }
}

void TMainForm::WMHelp(TMessage&) { plat::Help().ShowContents(); }
// These two messages report a clock change that may not come from a command in this window.
// Nothing is read from the message itself; the state is taken afresh from the document and the
// engine.
void TMainForm::WMSyncStarted(TMessage&) { UpdateTransportState(); }
void TMainForm::WMSyncStopped(TMessage&) { UpdateTransportState(); }
