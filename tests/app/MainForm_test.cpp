/*
 * Drives a complete main window through a test fixture and checks what a user would meet: menus,
 * meters, panes, toolbars, command line, editors, help and closing. Most tests prepare state first
 * (makers, stored settings, arguments), call Open, act on the form's public controls and read them
 * back. Restart tests Close the window and Open another, so values travel through the shared
 * settings store. The engine, the current document and the main form pointer are globals, which is
 * why several tests check them after the window has closed.
 */
#include <gtest/gtest.h>

#include <QMenuBar>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "app/HelpContexts.h"
#include "app/PropertiesPaneHost.h"
#include "app/SoundFilePaths.h"
#include "tests/app/MainWindowKit.h"
#include "tests/app/PatchWindowKit.h"

using mainkit::MainWindowTest;
using plat::RegRoot;

namespace {

// Lists one level of a menu in its order, with hidden items and separators included; a separator
// shows up as the caption "-".
std::vector<std::string> Captions(const TMenuItem& parent) {
    std::vector<std::string> out;
    for (int i = 0; i < parent.Count(); ++i) out.push_back(parent.Items(i)->Caption());
    return out;
}

// Skips hidden items, so an item that exists but is switched off does not upset a comparison with
// what the user sees.
std::vector<std::string> VisibleCaptions(const TMenuItem& parent) {
    std::vector<std::string> out;
    for (int i = 0; i < parent.Count(); ++i)
        if (parent.Items(i)->Visible()) out.push_back(parent.Items(i)->Caption());
    return out;
}

// Matches the whole caption, ampersand included, and gives the first hit. A missing item comes
// back as nullptr, which one test uses to prove that a submenu is absent.
TMenuItem* Child(TMenuItem& parent, const std::string& caption) {
    for (int i = 0; i < parent.Count(); ++i)
        if (parent.Items(i)->Caption() == caption) return parent.Items(i);
    return nullptr;
}

}  // namespace

TEST_F(MainWindowTest, MenusHoldTheirItemsAndNewListsEveryMakerUnderItsCategory) {
    // Registration comes before Open, and its order matters: the seven makers get the numbers 0 to
    // 6, which the tags below are compared with. Two makers share the unlisted category "Beta" and
    // one has no category.
    Register("TestGen", "Signal Generators");
    Register("SoundOut", "Input / Output");
    Register("Drums", "Signal Generators");
    Register("Odd1", "Beta");
    Register("Loose", "");
    Register("Odd2", "Beta");
    Register("M2Buss", "Busses");
    TMainForm* f = Open();

    TMenuItem& bar = f->MainMenu->Items();
    EXPECT_EQ(VisibleCaptions(bar), (std::vector<std::string>{"&File", "&Edit", "&View", "&Control", "&Help"}));
    QStringList shown;
    for (QAction* a : f->MainMenu->Bar()->actions()) shown << a->text();
    EXPECT_EQ(shown, (QStringList{"&File", "&Edit", "&View", "&Control", "&Help"})) << "the bar shows the visible items";
    EXPECT_EQ(f->HiddenToolbarsMenu->Count(), 0) << "its items moved into View";
    EXPECT_EQ(Captions(*f->ToolbarsItem),
              (std::vector<std::string>{"Standard", "Transport", "Input Meters", "Output Meters"}));
    EXPECT_EQ(Captions(*f->ViewMenu), (std::vector<std::string>{"&Toolbars", "&Status Bar", "-", "&Patcher Pane",
                                                                 "P&roperties Pane", "-", "&Volume Control"}));
    EXPECT_EQ(Captions(*f->FileMenu),
              (std::vector<std::string>{"&New", "&Open...", "&Reopen", "Revert", "-", "&Save", "Save &As...", "-",
                                        "&Export as Wave File...", "-", "E&xit"}));
    EXPECT_EQ(Captions(*f->HelpMenu), (std::vector<std::string>{"&Help Topics", "-", "&About Sablewire"}));
    EXPECT_EQ(f->FileOpenItem->ShortCut(), "Ctrl+O");
    EXPECT_EQ(f->SettingsItem->ShortCut(), "F4");
    EXPECT_EQ(f->ConfigureModulationItem->ShortCut(), "F3");
    // On a fresh window Paste starts disabled, which the Ctrl+V check below relies on.
    EXPECT_FALSE(f->PasteItem->Enabled());
    EXPECT_TRUE(f->SettingsItem->Enabled());
    EXPECT_FALSE(f->MainMenu->PerformShortCut("Ctrl+V")) << "a disabled item does not run";

    EXPECT_EQ(Captions(f->PatcherPopup->Items()), (std::vector<std::string>{"Edit", "Help", "-", "Delete", "-", "New"}));
    EXPECT_TRUE(f->PatcherEditItem->Default());
    TMenuItem& newMenu = *f->PatcherNewItem;
    // Effects, Filters and Mixers are expected although no maker names them, so the built-in
    // categories stand even when empty. Beta follows them once, though two makers use it.
    EXPECT_EQ(Captions(newMenu), (std::vector<std::string>{"Input / Output", "Signal Generators", "Effects", "Filters",
                                                            "Mixers", "Busses", "Beta", "Loose"}));
    struct Expect {
        const char* category;
        std::vector<std::string> types;
        // A tag is the maker's place in the overall registration order, not its place in the
        // submenu: Drums is second under Signal Generators but carries 2, because SoundOut took 1
        // in between.
        std::vector<std::intptr_t> tags;
    } expect[] = {
        {"Input / Output", {"SoundOut"}, {1}},
        {"Signal Generators", {"TestGen", "Drums"}, {0, 2}},
        {"Effects", {}, {}},
        {"Busses", {"M2Buss"}, {6}},
        {"Beta", {"Odd1", "Odd2"}, {3, 5}},
    };
    for (const auto& e : expect) {
        TMenuItem* cat = Child(newMenu, e.category);
        // Has to be fatal, since the next lines dereference the submenu.
        ASSERT_TRUE(cat) << e.category;
        EXPECT_EQ(Captions(*cat), e.types) << e.category;
        for (int i = 0; i < cat->Count(); ++i) EXPECT_EQ(cat->Items(i)->Tag, e.tags[static_cast<std::size_t>(i)]);
    }
    EXPECT_EQ(Child(newMenu, "Loose")->Tag, 4) << "no category: straight under New";
    EXPECT_FALSE(Child(newMenu, "VST Plugins")) << "no plug-ins, no submenu";
}

TEST_F(MainWindowTest, ThePluginSubmenuComesLastOnlyWhenPluginsWereFound) {
    Register("TestGen", "Signal Generators");
    // The builder gets the empty submenu and the click handler its items should use. It adds one
    // item and returns true to report that there is something to show.
    SetPluginMenuBuilder([](TMenuItem& sub, const TNotifyEvent& click) {
        auto* item = new TMenuItem(nullptr);
        item->SetCaption("Gain");
        item->OnClick = click;
        sub.Add(item);
        return true;
    });
    TMainForm* f = Open();
    TMenuItem& newMenu = *f->PatcherNewItem;
    // Count() - 1 is the last position, so this checks the order as well as the presence. It is
    // fatal because the next line reads the children of the same item.
    ASSERT_EQ(newMenu.Items(newMenu.Count() - 1)->Caption(), "VST Plugins");
    EXPECT_EQ(Captions(*newMenu.Items(newMenu.Count() - 1)), (std::vector<std::string>{"Gain"}));
}

TEST_F(MainWindowTest, MetersStartAsTheResourceHasThemAndEachPopupItemTogglesItsOwnMeter) {
    TMainForm* f = Open();
    // The order is the meters' index order: 0 to 7 are inputs and 8 to 15 outputs, which the i < 8
    // tests below depend on.
    const char* names[] = {"SoundIn",  "AuxIn1",  "AuxIn2",  "AuxIn3",  "AuxIn4",  "AuxIn5",  "AuxIn6",  "AuxIn7",
                           "SoundOut", "AuxOut1", "AuxOut2", "AuxOut3", "AuxOut4", "AuxOut5", "AuxOut6", "AuxOut7"};
    for (int i = 0; i < TMainForm::kMeterCount; ++i) {
        KWMeter* m = f->Meters[static_cast<std::size_t>(i)];
        EXPECT_EQ(m->Caption(), names[i]);
        EXPECT_EQ(m->Name(), std::string(names[i]) + "Meter");
        EXPECT_EQ(m->Hint(), std::string(names[i]) + " Levels");
        // Just the first meter of each group starts visible, index 0 for SoundIn and index 8 for
        // SoundOut.
        EXPECT_EQ(m->Visible(), i == 0 || i == 8) << names[i];
        EXPECT_EQ(m->Width(), 77);
        EXPECT_EQ(m->Height(), i < 8 ? 22 : 18);
        EXPECT_EQ(m->Orientation(), trHorizontal);
        EXPECT_EQ(m->SegmentCount(), 14);
        EXPECT_EQ(m->ChannelCount(), 2);
        EXPECT_EQ(m->Parent(), i < 8 ? f->InputMetersToolbar : f->OutputMetersToolbar);
    }
    // Each mask counts its own group from bit 0, so 1 means SoundIn here and SoundOut, meter 8, on
    // the next line.
    EXPECT_EQ(f->InputMeterMask(), 1u);
    EXPECT_EQ(f->OutputMeterMask(), 1u);

    // The popup checks its items from the meters, and the chosen item turns
    // exactly its meter over.
    TMenuItem* chosen = nullptr;
    // The lambda holds chosen by reference, so each Popup call picks whatever item the variable
    // points to at that moment. It must be set before Popup is called.
    plat::ScopedMenuPresenter present([&](TPopupMenu&, int, int) { return chosen; });
    chosen = f->InputMetersPopup->Items().Items(3);  // AuxIn3
    f->InputMetersPopup->Popup(0, 0);
    EXPECT_TRUE(f->InputMetersPopup->Items().Items(0)->Checked());
    // SoundIn was already on as bit 0 and AuxIn3 adds bit 3: 1 + 8 = 0b1001.
    EXPECT_EQ(f->InputMeterMask(), 0b1001u);
    chosen = f->OutputMetersPopup->Items().Items(0);  // SoundOut off
    f->OutputMetersPopup->Popup(0, 0);
    EXPECT_EQ(f->OutputMeterMask(), 0u);
    chosen = f->InputMetersPopup->Items().Items(3);
    f->InputMetersPopup->Popup(0, 0);
    EXPECT_TRUE(chosen->Checked()) << "checked from its meter before the click";
    EXPECT_EQ(f->InputMeterMask(), 1u);

    // Docked at a side, every meter (hidden ones too) stands upright.
    f->LayMeters(true, false);
    // Turning a meter swaps its sides, 77 by 22 becoming 22 by 77. Only SoundIn is visible by now,
    // so the loop mostly measures hidden meters.
    for (int i = 0; i < 8; ++i) {
        KWMeter* m = f->Meters[static_cast<std::size_t>(i)];
        EXPECT_EQ(m->Width(), 22);
        EXPECT_EQ(m->Height(), 77);
        EXPECT_EQ(m->Orientation(), trVertical);
    }
    EXPECT_EQ(f->Meters[8]->Orientation(), trHorizontal) << "the other bar stays";
    // The first argument picks the input bar and the second asks for the horizontal layout. Meter
    // 5 is hidden and still has to turn back.
    f->LayMeters(true, true);
    EXPECT_EQ(f->Meters[5]->Width(), 77);
    EXPECT_EQ(f->Meters[5]->Height(), 22);
}

TEST_F(MainWindowTest, WindowPlaceStatusBarAndMetersComeBackAfterARestart) {
    auto& s = plat::Settings();
    TMainForm* f = Open();
    EXPECT_EQ(f->WindowState(), wsMaximized) << "no stored place: maximized";
    // The window leaves the maximized state first, so that the bounds set next are its normal
    // place, the one Close is expected to store.
    f->SetWindowState(wsNormal);
    f->SetBounds(50, 60, 640, 400);
    f->StatusBar->Hide();
    // Bits 0, 2 and 7 are SoundIn, AuxIn2 and AuxIn7. Bit 6 of the outputs is AuxOut6, which
    // leaves SoundOut off, unlike at a first start.
    f->SetMeterMasks(0b10000101u, 0b01000000u);
    Close(f);

    const std::string key = Key("Main Window");
    // The default passed is the opposite of the expected value, so a value that was not written
    // fails the check instead of passing by chance. The StatusBar read below does the same.
    EXPECT_FALSE(s.ReadBool(RegRoot::CurrentUser, key, "Maximized", true));
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, key, "Left"), 50);
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, key, "Top"), 60);
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, key, "Width"), 640);
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, key, "Height"), 400);
    EXPECT_FALSE(s.ReadBool(RegRoot::CurrentUser, key, "StatusBar", true));
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, Key("Meters"), "InputMeters"), 0b10000101);
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, Key("Meters"), "OutputMeters"), 0b01000000);

    f = Open();
    EXPECT_EQ(f->WindowState(), wsNormal);
    EXPECT_EQ(f->BoundsRect(), Bounds(50, 60, 640, 400));
    EXPECT_FALSE(f->StatusBar->Visible());
    EXPECT_EQ(f->InputMeterMask(), 0b10000101u);
    EXPECT_EQ(f->OutputMeterMask(), 0b01000000u);
    Close(f);

    // A place beyond the screen is brought back; a "Meters" key missing a
    // value keeps those meters; a mistyped value reads as missing.
    const int w = Screen().Width(), h = Screen().Height();
    // These values go in between Close and the next Open, because closing a window writes its own
    // place over them.
    s.WriteInteger(RegRoot::CurrentUser, key, "Width", 5000);
    s.WriteInteger(RegRoot::CurrentUser, key, "Left", 3000);
    s.WriteInteger(RegRoot::CurrentUser, key, "Height", h + 10);
    s.WriteString(RegRoot::CurrentUser, key, "Top", "60");
    s.WriteBool(RegRoot::CurrentUser, key, "Maximized", true);
    s.DeleteValue(RegRoot::CurrentUser, Key("Meters"), "OutputMeters");
    f = Open();
    EXPECT_EQ(f->Width(), w);
    EXPECT_EQ(f->Left(), 0) << "centred: (screen - width) / 2";
    EXPECT_EQ(f->Height(), h + 10) << "up to 10 pixels over is kept";
    EXPECT_EQ(f->Top(), 128) << "the resource's top stays";
    EXPECT_EQ(f->WindowState(), wsMaximized);
    EXPECT_EQ(f->InputMeterMask(), 0b10000101u);
    // With the stored value deleted, the new window keeps its starting state, SoundOut alone. The
    // 0b01000000 of the previous run does not linger anywhere else.
    EXPECT_EQ(f->OutputMeterMask(), 1u);
}

TEST_F(MainWindowTest, PanesShareTheWidthAndTheViewMenuHidesAndShowsThem) {
    TMainForm* f = Open();
    f->SetWindowState(wsNormal);
    f->SetBounds(0, 0, 706, 396);
    const int cw = f->ClientWidth();
    // The patcher pane takes 180 pixels and the splitter 3, so the properties pane begins at 183
    // and gets the rest of the client width.
    EXPECT_EQ(f->Panel2->Width(), 180);
    EXPECT_EQ(f->WinSplit1->Left(), 180);
    EXPECT_EQ(f->ScrollBox->Left(), 183);
    EXPECT_EQ(f->ScrollBox->Width(), cw - 183);
    EXPECT_EQ(f->WinSplit1->MaxTargetSize(), cw - 30);
    EXPECT_EQ(f->PatcherPanel->Parent(), f->Panel2);
    EXPECT_EQ(f->ScrollBox->Color(), clWindow);
    EXPECT_EQ(f->ScrollBox->TileShiftPercent(), 50.0f);

    // Shrinking keeps the patcher pane's share of the width the panes had
    // before the window changed (not of the properties pane the platform
    // squeezed first), as long as it leaves 30 pixels.
    for (int patcher : {180, 600}) {
        // Each round returns to 706 pixels before setting the pane, so the share is taken from the
        // same wide window and not from the shrunken one of the round before.
        f->SetBounds(0, 0, 706, 396);
        f->Panel2->SetWidth(patcher);
        const float share = static_cast<float>(patcher) / static_cast<float>(f->Panel2->Width() + 3 + f->ScrollBox->Width());
        f->SetBounds(0, 0, 500, 396);
        const int shrunk = f->ClientWidth();
        // The product is cut to whole pixels before the limit applies. From 706 to 500 wide, 180
        // gives 500 * 180 / 706 = 127 and 600 gives 424, both below the limit of 470.
        EXPECT_EQ(f->Panel2->Width(), std::min(static_cast<int>(static_cast<float>(shrunk) * share), shrunk - 30))
            << patcher;
        EXPECT_EQ(f->ScrollBox->Width(), shrunk - f->Panel2->Width() - 3);
    }
    // Narrower than both panes: the patcher pane leaves 30 pixels.
    f->SetBounds(0, 0, 706, 396);
    f->Panel2->SetWidth(690);
    f->SetBounds(0, 0, 400, 396);
    // The share alone would give 400 * 690 / 706 = 390, so the limit of 370 wins. The 30 pixels
    // include the splitter, which leaves the properties pane 27.
    EXPECT_EQ(f->Panel2->Width(), 400 - 30);
    EXPECT_EQ(f->ScrollBox->Width(), 400 - 370 - 3);
    EXPECT_EQ(f->WinSplit1->MaxTargetSize(), 370);
    // Here the 30-pixel rule would give a negative size, so both the pane's width and the
    // splitter's limit need a floor.
    f->SetBounds(0, 0, 20, 396);
    EXPECT_GE(f->Panel2->Width(), 0);
    EXPECT_EQ(f->WinSplit1->MaxTargetSize(), f->WinSplit1->MinTargetSize()) << "a tiny window keeps a valid limit";

    f->SetBounds(0, 0, 706, 396);
    f->Panel2->SetWidth(690);
    // Clicking the View menu itself brings its check marks up to date from the panes, so it has to
    // come before they are read.
    f->ViewMenu->Click();
    EXPECT_TRUE(f->PropertiesPaneItem->Checked());
    f->PropertiesPaneItem->Click();  // hide
    EXPECT_FALSE(f->ScrollBox->Visible());
    EXPECT_FALSE(f->WinSplit1->Visible());
    // A pane left alone changes its alignment to fill the client area instead of being given a
    // width, so it also follows later resizing.
    EXPECT_EQ(f->Panel2->Align(), alClient);
    EXPECT_EQ(f->Panel2->Width(), cw);
    f->PropertiesPaneItem->Click();  // show: the patcher pane would leave too little
    EXPECT_TRUE(f->ScrollBox->Visible());
    EXPECT_EQ(f->Panel2->Align(), alLeft);
    // Neither the 690 set earlier nor the full width leaves the properties pane its 30 pixels, so
    // the space is halved: 353 for the patcher pane, the splitter at 353 and the properties pane
    // at 356.
    EXPECT_EQ(f->Panel2->Width(), cw / 2);
    EXPECT_EQ(f->WinSplit1->Left(), cw / 2);
    EXPECT_EQ(f->ScrollBox->Left(), cw / 2 + 3);

    f->PatcherPaneItem->Click();  // hide the patcher pane
    EXPECT_FALSE(f->Panel2->Visible());
    EXPECT_FALSE(f->WinSplit1->Visible());
    // The splitter goes with the patcher pane, so the properties pane starts at the very edge, not
    // at 3.
    EXPECT_EQ(f->ScrollBox->Left(), 0);
    f->PropertiesPaneItem->Click();  // both hidden
    EXPECT_FALSE(f->ScrollBox->Visible());
    f->PatcherPaneItem->Click();  // alone: the whole width
    EXPECT_EQ(f->Panel2->Align(), alClient);
    EXPECT_TRUE(f->Panel2->Visible());

    f->ViewMenu->Click();
    EXPECT_TRUE(f->StatusBarItem->Checked());
    f->StatusBarItem->Click();
    EXPECT_FALSE(f->StatusBar->Visible());
    // The check mark changes with the click itself; the menu is not opened again in between.
    EXPECT_FALSE(f->StatusBarItem->Checked());
}

TEST_F(MainWindowTest, ToolbarsAndTheirControlsAreThereAndTheViewMenuTogglesThem) {
    TMainForm* f = Open();
    EXPECT_EQ(f->StandardToolbar->Caption(), "Standard");
    EXPECT_EQ(f->TransportToolbar->Caption(), "Transport");
    EXPECT_EQ(f->InputMetersToolbar->Caption(), "Input Meters");
    EXPECT_EQ(f->OutputMetersToolbar->Caption(), "Output Meters");
    // The escapes are the UTF-8 bytes of a middle dot. The space after them matters: a hex digit
    // placed right behind would be read as part of the escape.
    EXPECT_EQ(f->TimecodePanel->Caption(), "000 \xC2\xB7 0");
    EXPECT_EQ(f->TimecodePanel->Hint(), "Bar Number \xC2\xB7 Beat");
    EXPECT_EQ(f->TempoNumberEdit->Value(), 120.0);
    EXPECT_EQ(f->TempoNumberEdit->Min(), 1.0);
    EXPECT_EQ(f->TempoNumberEdit->Max(), 240.0);
    EXPECT_EQ(f->TempoNumberEdit->Hint(), "Tempo");
    EXPECT_EQ(f->StatusBar->PanelCount(), 2);
    EXPECT_EQ(f->StatusBar->Panel(0).Style(), psOwnerDraw);
    EXPECT_EQ(f->StatusBar->Panel(0).Width(), 110);
    EXPECT_EQ(f->StatusBar->Panel(1).Width(), 500);
    EXPECT_EQ(f->StatusBar->Height(), 21);
    // Both timers stand still at first, as neither audio nor the MIDI controllers are on. Their
    // intervals are in milliseconds: the load once a second, meters and clock twenty times.
    EXPECT_FALSE(f->CPULoadUpdate->Enabled());
    EXPECT_EQ(f->CPULoadUpdate->Interval(), 1000u);
    EXPECT_FALSE(f->MeterAndClockUpdate->Enabled());
    EXPECT_EQ(f->MeterAndClockUpdate->Interval(), 50u);

    f->ToolbarsItem->Click();
    EXPECT_TRUE(f->TransportItem->Checked());
    f->TransportItem->Click();
    EXPECT_FALSE(f->TransportToolbar->Visible());
    // The Toolbars submenu is clicked again because that refreshes its marks from the bars. Output
    // Meters was not touched and must still be checked.
    f->ToolbarsItem->Click();
    EXPECT_FALSE(f->TransportItem->Checked());
    EXPECT_TRUE(f->OutputMetersItem->Checked());
}

TEST_F(MainWindowTest, FourToolbarsSitInTheTopDockWithTheirButtonsInOrder) {
    TMainForm* f = Open();
    struct Bar {
        TDockToolbar* bar;
        const char* caption;
        int dockPos;
        std::vector<std::string> hints;  // "-" a separator, "" another control
    } bars[] = {
        {f->StandardToolbar, "Standard", 0, {"New", "Open", "Save", "-", "Cut", "Copy", "Paste", "-", "Undo", "Redo"}},
        {f->TransportToolbar, "Transport", 209,
         {"Play From Start", "Play", "Stop", "Record", "-", "Go to Start", "Go to End", "-", "Loop", "-",
          "Bar Number \xC2\xB7 Beat", "-", "", "Tempo", "-", "Enable Audio", "Enable MIDI Controllers"}},
    };
    for (const auto& b : bars) {
        EXPECT_EQ(b.bar->Caption(), b.caption);
        EXPECT_EQ(b.bar->DockedTo(), f->TopDock);
        std::vector<std::string> hints;
        // A control is known by its hint, so two swapped buttons make the lists differ. Separators
        // are told by their type and written as "-", whatever hint they hold.
        for (TControl* c : b.bar->ChildOrder()) hints.push_back(dynamic_cast<TToolbarSep*>(c) ? "-" : c->Hint());
        EXPECT_EQ(hints, b.hints) << b.caption;
    }
    EXPECT_EQ(f->StandardToolbar->DefaultDock(), f->TopDock);
    EXPECT_EQ(f->InputMetersToolbar->DockedTo(), f->TopDock);
    EXPECT_EQ(f->InputMetersToolbar->PopupMenu(), f->InputMetersPopup);
    EXPECT_EQ(f->NewToolButton->Width(), 23);
    EXPECT_EQ(f->NewToolButton->Height(), 22);
    EXPECT_FALSE(f->UndoToolButton->Enabled());
    EXPECT_FALSE(f->RecordToolButton->Enabled());
    EXPECT_FALSE(f->GTEToolButton->Enabled());
    EXPECT_FALSE(f->LoopToolButton->Enabled());
    // Play sits in a group but may be released with no other button pressed, which lets a second
    // click act as stop. The different group numbers below keep the toggles from releasing one
    // another.
    EXPECT_EQ(f->PlayToolButton->GroupIndex(), 1);
    EXPECT_TRUE(f->PlayToolButton->AllowAllUp());
    EXPECT_EQ(f->LoopToolButton->GroupIndex(), 2);
    EXPECT_EQ(f->EnableAudioToolButton->GroupIndex(), 4);
    EXPECT_EQ(f->EnableMidiControllersToolButton->GroupIndex(), 5);
    // The left dock belongs to the patcher pane and not to the window, so a bar docked there takes
    // its room from that pane.
    EXPECT_EQ(f->LeftDock->Parent(), f->Panel2);
    EXPECT_EQ(f->LeftDock->Position(), dpLeft);
}

TEST_F(MainWindowTest, DockingReshapesTheMeterAndTransportBarsAndThePlacesComeBackAfterARestart) {
    TMainForm* f = Open();
    // The meters turn as a reaction to docking; the test does not call LayMeters itself.
    f->InputMetersToolbar->SetDockedTo(f->LeftDock);
    for (int i = 0; i < 8; ++i) {
        KWMeter* m = f->Meters[static_cast<std::size_t>(i)];
        EXPECT_EQ(m->Width(), 22) << "hidden ones too";
        EXPECT_EQ(m->Height(), 77);
        EXPECT_EQ(m->Orientation(), trVertical);
    }
    EXPECT_EQ(f->LeavingDock(), nullptr) << "the dock it left arranges again";
    f->InputMetersToolbar->SetDockedTo(nullptr);  // floating: still upright
    EXPECT_EQ(f->Meters[0]->Orientation(), trVertical);
    f->InputMetersToolbar->SetDockedTo(f->BottomDock);
    EXPECT_EQ(f->Meters[3]->Width(), 77);
    EXPECT_EQ(f->Meters[3]->Orientation(), trHorizontal);

    f->TransportToolbar->SetDockedTo(f->RightDock);
    // An upright bar is too narrow for these wide controls, so they are hidden while the buttons
    // remain.
    for (TControl* c : std::initializer_list<TControl*>{f->Image1, f->ToolbarSep5, f->ToolbarSep6, f->TempoNumberEdit,
                                                         f->TimecodePanel})
        EXPECT_FALSE(c->Visible()) << c->Name();
    EXPECT_TRUE(f->PlayToolButton->Visible());
    f->TransportToolbar->SetDockedTo(nullptr);
    EXPECT_TRUE(f->TempoNumberEdit->Visible()) << "floating has room";
    // Docked at the side again so that this is the place Close stores. The next window then has to
    // hide the wide controls on its own while restoring it.
    f->TransportToolbar->SetDockedTo(f->RightDock);
    f->OutputMetersToolbar->Hide();
    Close(f);

    f = Open();
    EXPECT_EQ(f->InputMetersToolbar->DockedTo(), f->BottomDock);
    EXPECT_EQ(f->TransportToolbar->DockedTo(), f->RightDock);
    EXPECT_FALSE(f->TimecodePanel->Visible()) << "the reaction ran when the place came back";
    EXPECT_FALSE(f->OutputMetersToolbar->Visible());
    EXPECT_EQ(f->StandardToolbar->DockedTo(), f->TopDock);
}

TEST_F(MainWindowTest, AMachineWithoutSoundOrMidiDevicesStartsNormally) {
    TMainForm* f = Open();  // the fixture's backends list no device
    // The wave lists hold a "(None)" entry at index 0 even without hardware, whereas the MIDI list
    // below is really empty.
    EXPECT_EQ(RealTimeEngine->WaveStream().OutputDeviceNames(), (std::vector<std::string>{"(None)"}));
    EXPECT_EQ(RealTimeEngine->WaveStream().InputDeviceNames(), (std::vector<std::string>{"(None)"}));
    EXPECT_TRUE(RealTimeEngine->ControllersInput().DeviceNames().empty());
    EXPECT_TRUE(messages_.shown().empty()) << "nothing to complain about";
    EXPECT_EQ(f->Caption(), "Untitled - Sablewire");
}

TEST_F(MainWindowTest, ABadArgumentIsReportedAndTheWindowStillComesUp) {
    // The arguments must be set before Open, as the window reads them while starting. /STARTDACS
    // stands after the bad one on purpose, to show that it is not reached.
    TMainForm::SetArguments({"/FOO", "/STARTDACS"});
    TMainForm* f = Open();
    auto shown = messages_.shown();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Sablewire Command Line Error");
    EXPECT_EQ(shown[0].text, "Bad command line parameter number 1: \"/FOO\"");
    EXPECT_FALSE(f->CommandLine().startAudio) << "parsing stopped at the bad argument";
    EXPECT_EQ(f->Caption(), "Untitled - Sablewire");
}

TEST_F(MainWindowTest, TheDocumentOfTheCommandLineOpensAndGoesIntoTheRecentFilesOnClose) {
    TMainForm* f = Open();
    const std::string song = tmp_.Path("my & song.swh");
    // The text has to come from a live document, hence the first window. The temporary stream ends
    // with the statement, so the file is flushed and closed before it is opened again.
    std::ofstream(song) << SWDocument::Instance()->WriteToString();
    Close(f);

    TMainForm::SetArguments({song});
    f = Open();
    f->Show();
    // The document is opened once the window is shown and events run, so the checks have to follow
    // this call.
    QApplication::processEvents();
    EXPECT_EQ(SWDocument::Instance()->GetPath(), song);
    EXPECT_EQ(f->Caption(), "my & song - Sablewire");
    EXPECT_EQ(GetLastDocumentDir(), tmp_.str());
    f->Hide();
    f->Show();  // shown again: the document is not opened twice
    Close(f);
    // The path enters the stored list when the window closes with the document still open.
    EXPECT_EQ(plat::Settings().ReadString(RegRoot::CurrentUser, Key("Closed Files"), "File_0"), song);

    // The arguments outlive a window, so without this the third one would open the song again
    // instead of showing just the recent list.
    TMainForm::SetArguments({});
    f = Open();
    ASSERT_EQ(f->RecentFiles().Count(), 1);
    f->RecentFiles().BuildMenu(*f->FileReopenItem, [](TObject*) {});
    EXPECT_TRUE(f->FileReopenItem->Enabled());
    ASSERT_EQ(f->FileReopenItem->Count(), 1);
    // The leading "&0" makes the digit the access key. The ampersand in the file name is doubled
    // so that the menu shows it as a character: "my & song" becomes "my && song".
    EXPECT_EQ(f->FileReopenItem->Items(0)->Caption(), "&0 " + tmp_.str() + "/my && song.swh");
    EXPECT_EQ(f->FileReopenItem->Items(0)->Tag, 0);
}

// A folder, a pipe or a device on the command line is refused with the reader's own "cannot
// open" message, and the start-up goes on: the window comes up untitled and /STARTDACS
// switches audio on.
class StartUpWithASoundDevice : public MainWindowTest {
protected:
    void SetUp() override {
        // The device is added before the base set-up runs, so whatever that starts already finds
        // an output to play on.
        wave_.AddDevice(plat::WaveDirection::Output, "Speakers", 2);
        MainWindowTest::SetUp();
    }
};

TEST_F(StartUpWithASoundDevice, ADocumentThatIsNoFileIsRefusedAndTheStartUpGoesOn) {
    const std::string folder = tmp_.Path("folder.swh"), pipe = tmp_.Path("pipe.swh");
    std::filesystem::create_directory(folder);
    // Opening a pipe for reading waits until someone writes, and /dev/zero has no end, so both
    // must be refused before any reading. If the pipe were not made, the test would try a missing
    // path instead, hence the fatal check.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    for (const std::string& path : {folder, pipe, std::string("/dev/zero")}) {
        SCOPED_TRACE(path);
        // Cleared in each round so that the count of one message below belongs to this path alone.
        messages_.clear();
        TMainForm::SetArguments({path, "/STARTDACS"});
        TMainForm* f = Open();
        f->Show();
        QApplication::processEvents();
        ASSERT_EQ(messages_.shown().size(), 1u);
        EXPECT_EQ(messages_.shown()[0].text, "An error occurred while opening the document.\n" + path + "\n" +
                                                 SWDocument::kNotAFileReason);
        EXPECT_EQ(f->Caption(), "Untitled - Sablewire");
        EXPECT_TRUE(RealTimeEngine->IsAudioEnabled()) << "the start-up went on";
        {
            // The pump runs just while audio is stopped. Audio has to be off before the next
            // round, or its check that /STARTDACS switched it on would prove nothing.
            patchwin::DevicePump pump(wave_);
            RealTimeEngine->StopAudio();
        }
        Close(f);
    }
}

TEST_F(MainWindowTest, ClosingEndsTheDocumentAndTheEngineStaysUntilTheApplicationGoes) {
    Register("TestGen", "Signal Generators");
    TMainForm* f = Open();
    ASSERT_TRUE(SWDocument::Instance());
    SoundFilePaths().SetFolders({"/samples/"});
    // Calls the form's own Close and not the fixture's, so the moment between the end of the
    // document and the freeing of the window can be examined. The form may still be read here
    // because no events have run yet.
    f->Close();
    EXPECT_EQ(SWDocument::Instance(), nullptr);
    EXPECT_EQ(f->PatcherPanel->NodeCount(), 0);
    EXPECT_EQ(plat::Settings().ReadString(RegRoot::CurrentUser, Key("SFPaths"), "Path_0"), "/samples/")
        << "search folders written on close";
    EXPECT_TRUE(RealTimeEngine);
    // The window is freed from the event loop. The bound of 100 rounds makes a window that stays
    // fail the test instead of hanging it, and f must not be used afterwards.
    for (int i = 0; i < 100 && MainForm; ++i) QApplication::processEvents();
    EXPECT_EQ(MainForm, nullptr) << "the window frees itself";
    // The folder list is shared by the whole program, so it is emptied again for the tests that
    // follow.
    SoundFilePaths().SetFolders({});
}

// A close that comes while a command's box or dialog has not returned (the box
// went a moment ago, its caller has yet to finish with the document) leaves the
// window and the document; the next close, once it has returned, closes.
TEST_F(MainWindowTest, AWindowDoesNotCloseUnderACommandsBoxThatHasNotReturned) {
    TMainForm* f = Open();
    SWDocument* doc = SWDocument::Instance();
    ASSERT_TRUE(doc);
    {
        // The object counts as a running modal loop for as long as it lives, so the end of the
        // block is the moment the box returns.
        const TApplication::ModalLoop boxStillRunning;
        EXPECT_TRUE(TApplication::ModalShowing());
        f->Close();
        EXPECT_EQ(SWDocument::Instance(), doc);
        // A window closes by being freed later from the event loop. Running some events shows that
        // the close was refused and not merely put off.
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
        EXPECT_EQ(MainForm, f);
    }
    EXPECT_FALSE(TApplication::ModalShowing());
    f->Close();
    EXPECT_EQ(SWDocument::Instance(), nullptr);
    for (int i = 0; i < 100 && MainForm; ++i) QApplication::processEvents();
    EXPECT_EQ(MainForm, nullptr);
}

TEST_F(MainWindowTest, EditorsOpenInThePropertiesPane) {
    TMainForm* f = Open();
    // The cast tells which kind of editor host is installed at present; a null result means that
    // it is not the properties pane's.
    auto* host = dynamic_cast<SWPropertiesPaneHost*>(&plat::Editors());
    ASSERT_TRUE(host);
    EXPECT_EQ(&host->Pane(), f->ScrollBox);
    Close(f);
    // A host is still installed after the close, but a different one. The pointer taken above
    // belongs to the closed window and must not be used any more.
    EXPECT_EQ(dynamic_cast<SWPropertiesPaneHost*>(&plat::Editors()), nullptr) << "gone with the window";
}

TEST_F(MainWindowTest, HelpTopicsOpensTheHelpContents) {
    TMainForm* f = Open();
    f->HelpTopicsItem->Click();
    // The recording help keeps each request in order, so comparing the whole list also proves that
    // the click asked for help once.
    EXPECT_EQ(help_.requests(), (std::vector<int>{plat::RecordingHelp::kContents}));
    // The names are joined without a separator, so the executable's folder has to end in one.
    EXPECT_EQ(Application->HelpFile(), ExecutableFolder() + "sablhelp/contents.html");
    EXPECT_EQ(Application->HelpContexts(), sw::HelpContextPages());
}
