// The stored toolbar layout: written from one set of windows, read into a
// fresh one, and read safely whatever the store holds.
#include <gtest/gtest.h>

#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "platform/forms/Exceptions.h"
#include "platform/forms/Monitors.h"
#include "platform/registry/RegIniFile.h"
#include "tests/TempDir.h"
#include "tests/controls/toolbars/ToolbarTestKit.h"

using namespace toolkit;
namespace fs = std::filesystem;

namespace {
const char* const kKey = "\\Software\\Hollowmere\\Sablewire\\0.8\\Toolbars";

// The main window's four bars, all starting in the top dock as built.
struct Windows {
    DockForm f;
    TDockToolbar* standard;
    TDockToolbar* transport;
    TDockToolbar* inputs;
    TDockToolbar* outputs;
    Windows() {
        standard = f.Standard(f.top);
        transport = f.MakeToolbar("TransportToolbar", {4, 2, 2}, f.top, 209);
        inputs = f.MakeToolbar("InputMetersToolbar", {3}, f.top, 594);
        outputs = f.MakeToolbar("OutputMetersToolbar", {3}, f.top, 700);
    }
};

std::string Stored(const std::string& section, const std::string& value) {
    return plat::Settings().ReadString(plat::RegRoot::CurrentUser, std::string(kKey) + "\\" + section, value, "?");
}
void Store(const std::string& section, const std::string& value, const std::string& text) {
    plat::RegIniFile(plat::RegRoot::CurrentUser, kKey).WriteString(section, value, text);
}

struct LayoutStoreTest : ::testing::Test {
    testkit::TempDir tmp;
    plat::ScopedSettingsFolder folder{tmp.path()};
};
}  // namespace

TEST_F(LayoutStoreTest, APlacedLayoutComesBackInAFreshSetOfWindows) {
    TRect floatRect;
    {
        Windows w;
        // Transport to a second row, the input meters to the left dock, the
        // output meters floating with a wrap width, the standard bar hidden.
        Drag(w.transport, HandleOf(w.transport), {HandleOf(w.standard).x + 60, HandleOf(w.standard).y + 20});
        TRect left = ScreenRect(w.f.left);
        Drag(w.inputs, HandleOf(w.inputs), {left.Left + 1, left.Top + 100});
        Drag(w.outputs, HandleOf(w.outputs), {400, 400});
        w.outputs->FloatRightX = 50;
        w.outputs->RelayoutChildren();
        floatRect = ScreenRect(w.outputs);
        ASSERT_EQ(w.transport->DockRow(), 1);
        w.standard->Hide();
        ASSERT_EQ(w.inputs->DockedTo(), w.f.left);
        ASSERT_TRUE(w.outputs->Floating());

        SaveDockLayout(w.f.form, kKey);
        // One section per bar, every value a string, in the documented order.
        std::string section = std::string(kKey) + "\\TransportToolbar";
        EXPECT_EQ(plat::Settings().ValueNames(plat::RegRoot::CurrentUser, section),
                  (std::vector<std::string>{"Rev", "Visible", "DockedTo", "DockRow", "DockPos", "FloatLeft", "FloatTop",
                                            "FloatRightX"}));
        for (auto& name : plat::Settings().ValueNames(plat::RegRoot::CurrentUser, section))
            EXPECT_EQ(plat::Settings().ValueType(plat::RegRoot::CurrentUser, section, name), plat::RegType::String);
        EXPECT_EQ(Stored("TransportToolbar", "Rev"), "2");
        EXPECT_EQ(Stored("TransportToolbar", "DockedTo"), "TopDock");
        EXPECT_EQ(Stored("TransportToolbar", "DockRow"), "0") << "rows are compacted: the hidden bar left row 0";
        EXPECT_EQ(Stored("StandardToolbar", "Visible"), "0");
        EXPECT_EQ(Stored("InputMetersToolbar", "DockedTo"), "LeftDock");
        EXPECT_EQ(Stored("OutputMetersToolbar", "DockedTo"), "+");
        EXPECT_EQ(Stored("OutputMetersToolbar", "FloatLeft"), std::to_string(floatRect.Left));
        EXPECT_EQ(Stored("OutputMetersToolbar", "FloatRightX"), "50");
    }
    Windows w;
    LoadDockLayout(w.f.form, kKey);
    EXPECT_FALSE(w.standard->Visible());
    EXPECT_EQ(w.transport->DockedTo(), w.f.top);
    EXPECT_EQ(w.transport->DockRow(), 0);
    EXPECT_EQ(w.transport->DockPos(), 60 - 0);
    EXPECT_EQ(w.inputs->DockedTo(), w.f.left);
    EXPECT_EQ(w.inputs->Height(), 3 * 22 + 13);
    EXPECT_TRUE(w.outputs->Floating());
    EXPECT_EQ(w.outputs->FloatRightX, 50);
    EXPECT_EQ(ScreenRect(w.outputs), floatRect);
    EXPECT_TRUE(w.outputs->isVisible());
    EXPECT_EQ(w.f.top->BarList(), (std::vector<TCustomToolWindow*>{w.transport}));

    // Saving again writes what was read.
    SaveDockLayout(w.f.form, kKey);
    EXPECT_EQ(Stored("OutputMetersToolbar", "FloatLeft"), std::to_string(floatRect.Left));
    EXPECT_EQ(Stored("TransportToolbar", "DockPos"), "60");
}

TEST_F(LayoutStoreTest, WhatCannotBeTakenLeavesTheBarWhereItWouldBeWithoutAStoredPlace) {
    {
        Windows w;
        SaveDockLayout(w.f.form, kKey);
    }
    // Another revision: not restored at all (not even Visible).
    Store("StandardToolbar", "Rev", "1");
    Store("StandardToolbar", "Visible", "0");
    // A dock that does not exist: only Visible counts.
    Store("TransportToolbar", "DockedTo", "NoSuchDock");
    Store("TransportToolbar", "Visible", "0");
    // A negative row and a position beyond any screen: not taken.
    Store("InputMetersToolbar", "DockedTo", "LeftDock");
    Store("InputMetersToolbar", "DockRow", "-3");
    Store("InputMetersToolbar", "DockPos", "2147483647");
    // Floating far off every screen, at coordinates no window can have.
    Store("OutputMetersToolbar", "DockedTo", "+");
    Store("OutputMetersToolbar", "FloatLeft", "99999999");
    Store("OutputMetersToolbar", "FloatTop", "-40000");
    Store("OutputMetersToolbar", "FloatRightX", "-20");

    Windows w;
    LoadDockLayout(w.f.form, kKey);
    EXPECT_TRUE(w.standard->Visible());
    EXPECT_EQ(w.standard->DockedTo(), w.f.top);
    EXPECT_FALSE(w.transport->Visible());
    EXPECT_EQ(w.transport->DockedTo(), w.f.top);
    EXPECT_EQ(w.inputs->DockedTo(), w.f.left);
    // Its present place (594 along the top) was kept, which in the shorter
    // left dock is pushed back to the dock's end.
    EXPECT_EQ(w.inputs->DockRow(), 0);
    const int end = w.f.left->ClientHeight() - w.inputs->Height();
    EXPECT_EQ(w.inputs->DockPos(), end);
    ASSERT_TRUE(w.outputs->Floating());
    EXPECT_EQ(w.outputs->FloatRightX, 0);
    TRect area = plat::WorkAreaOfRect(ScreenRect(w.outputs));
    TRect common;
    EXPECT_TRUE(IntersectRect(common, ScreenRect(w.outputs), area)) << "on the screen";
    EXPECT_EQ(ScreenRect(w.outputs).Left, 0);

    // Hexadecimal rows are read; text that is no number keeps the present value.
    Store("InputMetersToolbar", "DockRow", "0x2");
    Store("InputMetersToolbar", "DockPos", "abc");
    LoadDockLayout(w.f.form, kKey);
    EXPECT_EQ(w.inputs->DockRow(), 0) << "row 2 compacted: the bar is alone in its dock";
    EXPECT_EQ(w.inputs->DockPos(), end);
}

TEST_F(LayoutStoreTest, ABarOnADockThatHoldsItsBarsIsNeitherStoredNorMoved) {
    Windows w;
    w.f.bottom->SetAllowDrag(false);
    w.transport->SetDockedTo(w.f.bottom);
    SaveDockLayout(w.f.form, kKey);
    EXPECT_EQ(Stored("TransportToolbar", "DockedTo"), "");
    Store("StandardToolbar", "DockedTo", "BottomDock");
    LoadDockLayout(w.f.form, kKey);
    EXPECT_EQ(w.standard->DockedTo(), w.f.top);
    EXPECT_EQ(w.transport->DockedTo(), w.f.bottom);
}

TEST_F(LayoutStoreTest, NamesAreNeededAndEveryDockResumesAfterAnError) {
    Windows w;
    w.transport->SetName("");
    try {
        SaveDockLayout(w.f.form, kKey);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot save tool window's position because Name property is not set");
    }
    EXPECT_EQ(Stored("StandardToolbar", "Rev"), "2") << "what was written before stays";
    try {
        LoadDockLayout(w.f.form, kKey);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot save tool window's position because Name property is not set");
    }
    // The docks were resumed: they arrange again.
    w.standard->SetDockRow(1);
    EXPECT_EQ(w.standard->Top(), 26);

    w.transport->SetName("TransportToolbar");
    w.f.top->SetName("");
    try {
        SaveDockLayout(w.f.form, kKey);
        ADD_FAILURE();
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot save tool window's position because DockedTo's Name property not set");
    }
}

// Saving the layout writes each bar's section in one safe save (a temporary
// file, a sync and a rename), not once for every value.
TEST_F(LayoutStoreTest, EachSectionIsWrittenOnceWhenTheLayoutIsSaved) {
    Windows w;
    SaveDockLayout(w.f.form, kKey);  // the sections exist now
    const int watch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    // Each save makes a temporary file of a name of its own in the section's
    // folder (renames are not counted: the kernel may merge their events).
    std::map<int, std::string> sections;
    const fs::path folder = tmp.path() / "Software/Hollowmere/Sablewire/0.8/Toolbars";
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
        if (e.is_directory())
            sections[inotify_add_watch(watch, e.path().c_str(), IN_CREATE)] = e.path().filename().string();
    ASSERT_EQ(sections.size(), 4u);
    SaveDockLayout(w.f.form, kKey);
    std::map<std::string, int> saves;
    alignas(inotify_event) char buffer[16384];
    for (ssize_t n; (n = read(watch, buffer, sizeof buffer)) > 0;)
        for (char* p = buffer; p < buffer + n;) {
            auto* event = reinterpret_cast<inotify_event*>(p);
            if (std::string(event->len ? event->name : "").rfind(".values.", 0) == 0) ++saves[sections[event->wd]];
            p += sizeof(inotify_event) + event->len;
        }
    close(watch);
    for (const auto& [wd, name] : sections) EXPECT_EQ(saves[name], 1) << name;
    EXPECT_EQ(Stored("TransportToolbar", "DockedTo"), "TopDock") << "and all of it is there";
}
