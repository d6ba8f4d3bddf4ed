// The preset grid on its own: its size, its place on the screen, the hot
// slot, and what a click or a right click chooses.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <vector>

#include "app/PresetMenuFrm.h"
#include "tests/app/EditorFixture.h"

using namespace edtest;

namespace {
struct PresetMenuTest : ::testing::Test {
    TPresetMenuForm menu{nullptr};
    // Runs the grid at a screen point and does `inside` there.
    bool Run(int x, int y, std::function<void()> inside) {
        WhenModal(std::move(inside));
        return menu.Execute(x, y);
    }
};
}  // namespace

TEST_F(PresetMenuTest, SizeAndPlaceOnTheScreen) {
    TCanvas& c = menu.Canvas();
    c.Font().Assign(menu.Font());
    EXPECT_EQ(menu.CellWidth(), c.TextWidth("99  "));
    EXPECT_EQ(menu.CellHeight(), c.TextHeight("99  ") * 3 / 2);
    EXPECT_EQ(menu.ClientWidth(), 5 * menu.CellWidth() + 6);
    EXPECT_EQ(menu.ClientHeight(), 4 * menu.CellHeight() + 6);
    const int sw = Screen().Width();
    auto outside = [&] { ClickOn(&menu, mbLeft, -3, -3); };
    EXPECT_FALSE(Run(sw - 10, 40, outside));
    EXPECT_EQ(menu.Left(), sw - menu.Width()) << "moved left to end at the screen's edge";
    EXPECT_EQ(menu.Top(), 40);
    EXPECT_FALSE(Run(-30, 50, outside));
    EXPECT_EQ(menu.Left(), 0);
    EXPECT_FALSE(menu.Visible());
}

TEST_F(PresetMenuTest, HotSlotStartsAt17AndIsKept) {
    EXPECT_EQ(menu.HotSlot(), 17);
    menu.Show();
    QImage shown = testwin::ClientPicture(menu);
    TRect hot = menu.CellRect(17), cold = menu.CellRect(1);
    EXPECT_EQ(testwin::Pixel(shown, hot.Left + 1, hot.Bottom - 2), testwin::Px(clHighlight));
    EXPECT_EQ(testwin::Pixel(shown, cold.Left + 1, cold.Bottom - 2), testwin::Px(clBtnFace));
    menu.Hide();
    EXPECT_FALSE(Run(10, 10, [&] {
        HoverSlot(menu, 8);
        menu.SimulateMouse(QEvent::MouseMove, mbLeft, 0, 1, 1);  // into the border: off the grid
        EXPECT_EQ(menu.HotSlot(), -1);
        HoverSlot(menu, 9);
        testwin::SendKey(&menu, Qt::Key_Escape);
    }));
    EXPECT_EQ(menu.HotSlot(), 9) << "kept for the next showing";
}

TEST_F(PresetMenuTest, ClicksAndCommands) {
    menu.SetStored(3, true);
    // A left click on an empty slot closes without a command; on a stored
    // one it is Recall.
    EXPECT_FALSE(Run(10, 10, [&] { ClickSlot(menu, 4); }));
    EXPECT_TRUE(Run(10, 10, [&] { ClickSlot(menu, 3); }));
    EXPECT_EQ(menu.Command(), TPresetMenuForm::cmdRecall);
    EXPECT_EQ(menu.ChosenSlot(), 3);
    // A right click in the 3-pixel border opens no menu.
    bool menuShown = false;
    EXPECT_FALSE(Run(10, 10, [&] {
        plat::ScopedMenuPresenter p([&](TPopupMenu&, int, int) -> TMenuItem* {
            menuShown = true;
            return nullptr;
        });
        menu.SimulateMouse(QEvent::MouseMove, mbLeft, 0, 2, 2);
        ClickOn(&menu, mbRight, 2, 2);
        ClickOn(&menu, mbLeft, menu.ClientWidth() + 5, 5);
    }));
    EXPECT_FALSE(menuShown);
    // Each item's command, for the slot right-clicked.
    menu.SetClipboardHasPreset(true);
    struct {
        TMenuItem* item;
        TPresetMenuForm::TPresetCommand command;
    } items[] = {{menu.RecalItem, TPresetMenuForm::cmdRecall}, {menu.StoreItem, TPresetMenuForm::cmdStore},
                 {menu.ClearItem, TPresetMenuForm::cmdClear},  {menu.CutItem, TPresetMenuForm::cmdCut},
                 {menu.CopyItem, TPresetMenuForm::cmdCopy},    {menu.PasteItem, TPresetMenuForm::cmdPaste}};
    for (auto& k : items) {
        EXPECT_TRUE(Run(10, 10, [&] { SlotCommand(menu, 3, k.item); })) << k.item->Caption();
        EXPECT_EQ(menu.Command(), k.command);
        EXPECT_EQ(menu.ChosenSlot(), 3);
    }
    EXPECT_TRUE(menu.RecalItem->Default());
    // The slot's menu opens where the mouse is.
    TPoint at{-1, -1};
    EXPECT_TRUE(Run(10, 10, [&] {
        plat::ScopedMenuPresenter p([&](TPopupMenu&, int x, int y) {
            at = {x, y};
            return menu.StoreItem;
        });
        TRect r = menu.CellRect(3);
        menu.SimulateMouse(QEvent::MouseMove, mbLeft, 0, r.Left + 2, r.Top + 2);
        ClickOn(&menu, mbRight, r.Left + 2, r.Top + 2);
    }));
    TRect r = menu.CellRect(3);
    EXPECT_EQ(at, menu.ClientToScreen({r.Left + 2, r.Top + 2}));
}

// The slot's real menu, opened while the grid holds the keyboard: the keys
// (sent as the window system sends them) reach the menu, and Escape there
// closes the menu and the grid together.
TEST_F(PresetMenuTest, TheKeysReachTheSlotMenuAndEscapeClosesTheGridWithIt) {
    menu.SetStored(3, true);
    bool menuLeftOpen = false;
    // Once the menu shows: the keys, then whatever is still open is closed.
    auto keysToTheMenu = [&](std::vector<Qt::Key> keys) {
        auto* poll = new QTimer;
        QObject::connect(poll, &QTimer::timeout, [&menuLeftOpen, poll, keys] {
            auto* popup = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!popup) return;
            poll->stop();
            poll->deleteLater();
            for (Qt::Key k : keys) QTest::keyClick(popup->windowHandle(), k);
            if (QApplication::activePopupWidget() == popup) {
                menuLeftOpen = true;
                popup->close();
            }
        });
        poll->start(5);
    };
    auto rightClickSlot3 = [&] {
        TRect r = menu.CellRect(3);
        HoverSlot(menu, 3);
        ClickOn(&menu, mbRight, r.Left + 2, r.Top + 2);
    };

    keysToTheMenu({Qt::Key_Escape});
    EXPECT_FALSE(Run(10, 10, rightClickSlot3));
    EXPECT_FALSE(menuLeftOpen) << "Escape closes the menu";
    EXPECT_FALSE(menu.Visible()) << "and the grid";

    keysToTheMenu({Qt::Key_Down, Qt::Key_Down, Qt::Key_Return});  // Recall, then Store
    EXPECT_TRUE(Run(10, 10, rightClickSlot3));
    EXPECT_FALSE(menuLeftOpen);
    EXPECT_EQ(menu.Command(), TPresetMenuForm::cmdStore);
    EXPECT_EQ(menu.ChosenSlot(), 3);
}
