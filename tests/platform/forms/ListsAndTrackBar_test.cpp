// The track bar, list box and report list view: which changes raise events
// (only the user's), and the list view's order and counts.
#include <gtest/gtest.h>

#include <QApplication>
#include <QListWidget>
#include <QSlider>
#include <QTreeWidget>

#include <memory>

#include "platform/forms/ListBox.h"
#include "platform/forms/ListView.h"
#include "platform/forms/TrackBar.h"
#include "tests/platform/forms/TestWindows.h"

TEST(TrackBar, OnlyTheUserMovesRaiseOnChange) {
    // The form is the owner handed to the control, and the smart pointer deletes it even when an
    // assertion leaves the test early.
    std::unique_ptr<TForm> form(testwin::MakeActiveForm());
    auto* bar = new TTrackBar(form.get());
    bar->SetParent(form.get());
    bar->SetBounds(0, 0, 337, 25);
    bar->SetMax(10000);
    int changes = 0, seen = -1;
    bar->OnChange = [&](TObject*) {
        ++changes;
        seen = bar->Position();
    };
    // Changing the position or the range from code must leave the handler alone, or code that sets
    // the bar inside its own OnChange would call itself again.
    bar->SetPosition(2500);
    bar->SetMin(0);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(bar->Position(), 2500);
    bar->SetPosition(20000);
    EXPECT_EQ(bar->Position(), 10000) << "held within the range";

    bar->SetPosition(100);
    bar->Slider()->setFocus();
    // The key goes to the inner QSlider, as a user's would, and moves it one step from 100 to 101.
    // This is the only change that is counted.
    testwin::SendKey(bar->Slider(), Qt::Key_Right);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(seen, 101) << "the handler reads the new position";
    EXPECT_EQ(bar->Position(), 101);
}

TEST(ListBox, ItemsAndSelectionFromCode) {
    std::unique_ptr<TForm> form(testwin::MakeActiveForm());
    auto* box = new TListBox(form.get());
    box->SetParent(form.get());
    box->SetItems({"/a/", "/b/", "/c/"});
    EXPECT_EQ(box->ItemIndex(), -1);
    box->SetItemIndex(1);
    EXPECT_EQ(box->ItemIndex(), 1);
    // Deleting entry 1 leaves "/a/" and "/c/". Index 7 is past the end and is ignored, and the new
    // item goes last.
    box->DeleteItem(1);
    box->DeleteItem(7);
    box->AddItem("/d/");
    EXPECT_EQ(box->Items(), (std::vector<std::string>{"/a/", "/c/", "/d/"}));
    box->SetItemIndex(-1);
    EXPECT_EQ(box->ItemIndex(), -1);
}

TEST(ListView, RowsSortedByCaptionWithTheirTexts) {
    std::unique_ptr<TForm> form(testwin::MakeActiveForm());
    auto* view = new TListView(form.get());
    view->SetParent(form.get());
    view->AddColumn("Name", 100);
    view->AddColumn("Count", 50);
    view->BeginUpdate();
    // AddItem's result tells SetSubItem which row to fill. Sub-item 0 is the second column, since
    // the caption takes the first: it is text(1) in the tree.
    view->SetSubItem(view->AddItem("beta"), 0, "2");
    view->SetSubItem(view->AddItem("Alpha"), 0, "1");
    view->SetSubItem(view->AddItem("alpha"), 0, "3");
    EXPECT_EQ(view->Tree()->topLevelItemCount(), 0) << "not shown while updates are suspended";
    // Sorting works while updates are suspended, and EndUpdate then shows the rows in their final
    // order.
    view->AlphaSort();
    view->EndUpdate();
    ASSERT_EQ(view->Tree()->topLevelItemCount(), 3);
    EXPECT_EQ(view->Caption(0), "Alpha");
    EXPECT_EQ(view->Caption(1), "alpha");
    EXPECT_EQ(view->Caption(2), "beta");
    // "beta" was added first and is now last; its "2" has moved with it.
    EXPECT_EQ(view->Tree()->topLevelItem(2)->text(1).toStdString(), "2");
    // The search is exact in case: it passes over "Alpha" at 0 to find "alpha" at 1, and "ALPHA"
    // matches neither.
    EXPECT_EQ(view->FindCaption("alpha"), 1);
    EXPECT_EQ(view->FindCaption("ALPHA"), -1);
    view->ClearItems();
    EXPECT_EQ(view->ItemCount(), 0);
}
