/*
 * Checks that a window can ask to be told of mouse presses on the controls inside it, at whatever
 * depth, and that labels size themselves to their text. In the first test a recording panel holds
 * a panel that holds another, presses are simulated on the innermost, and the reports are compared
 * before, during and after the request.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/forms/ExtCtrls.h"
#include "platform/forms/Labels.h"
#include "platform/forms/ParentNotify.h"
#include "tests/platform/forms/TestWindows.h"

namespace {
// A panel that records the presses reported to it.
class Listener : public TPanel {
public:
    using TPanel::TPanel;
    std::vector<TMessage> got;
    // Keeps a copy of the notifications and lets other messages end here, without passing them to
    // TPanel.
    void Dispatch(TMessage& m) override {
        if (m.Msg == WM_PARENTNOTIFY) got.push_back(m);
    }
};
}  // namespace

TEST(ParentNotify, PressesAnywhereInsideAreReportedBeforeTheControlSeesThem) {
    TForm* form = testwin::MakeActiveForm();
    auto* outer = new Listener(form);
    outer->SetParent(form);
    outer->SetBounds(10, 10, 200, 150);
    auto* inner = new TPanel(form);
    inner->SetParent(outer);
    inner->SetBounds(20, 30, 100, 80);
    auto* deep = new TPanel(form);
    deep->SetParent(inner);
    deep->SetBounds(5, 5, 40, 40);
    bool reportedFirst = false;
    // Looks at the list from inside the control's own handler: one entry at that moment means the
    // report came first. A press before the request finds the list empty and sets it to false.
    deep->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { reportedFirst = outer->got.size() == 1; };

    deep->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 3, 4);
    deep->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 3, 4);
    EXPECT_TRUE(outer->got.empty()) << "nothing until the window asks";

    plat::SetParentNotify(*outer, true);
    deep->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 3, 4);
    deep->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 3, 4);
    ASSERT_EQ(outer->got.size(), 1u);
    EXPECT_TRUE(reportedFirst);
    EXPECT_EQ(outer->got[0].WParam, static_cast<std::intptr_t>(WM_LBUTTONDOWN));
    // The report carries the point in the listener's coordinates, x in the low word and y in the
    // high. Going by way of the screen takes in the offsets of both panels: with no frames
    // between, 3,4 becomes 3 + 5 + 20 = 28 and 4 + 5 + 30 = 39.
    TPoint at = outer->ScreenToClient(deep->ClientToScreen({3, 4}));
    EXPECT_EQ(plat::LoWord(outer->got[0].LParam), at.x);
    EXPECT_EQ(plat::HiWord(outer->got[0].LParam), at.y);

    // A control made later is covered too; a press on the window itself is not.
    auto* late = new TLabel(form);
    late->SetParent(inner);
    late->SetCaption("late");
    late->SimulateMouse(QEvent::MouseButtonPress, mbRight, 0, 1, 1);
    late->SimulateMouse(QEvent::MouseButtonRelease, mbRight, 0, 1, 1);
    outer->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 1, 1);
    outer->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 1, 1);
    // Only the right press on the label is added. Releases are not reported, nor is the press on
    // the listener itself.
    ASSERT_EQ(outer->got.size(), 2u);
    EXPECT_EQ(outer->got[1].WParam, static_cast<std::intptr_t>(WM_RBUTTONDOWN));

    plat::SetParentNotify(*outer, false);
    deep->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 3, 4);
    deep->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 3, 4);
    EXPECT_EQ(outer->got.size(), 2u);
    delete form;
}

TEST(Labels, AutoSizeFollowsTheCaptionAndTheFont) {
    TForm* form = testwin::MakeActiveForm();
    auto* label = new TLabel(form);
    label->SetParent(form);
    label->SetCaption("Volume");
    int w = label->Width();
    EXPECT_GT(w, 10);
    EXPECT_GT(label->Height(), 5);
    label->SetCaption("Volume Volume");
    EXPECT_GT(label->Width(), w + 10);
    int plain = label->Width();
    // Changing the style through Font() has to reach the label, which measures the same caption
    // again in bold.
    label->Font().SetStyle(fsBold);
    EXPECT_GT(label->Width(), plain);
    label->SetAutoSize(false);
    // With AutoSize off, the bounds set here hold, even for a caption that needs more than 40
    // pixels.
    label->SetBounds(0, 0, 40, 13);
    label->SetCaption("a much longer caption than fits");
    EXPECT_EQ(label->Width(), 40);
    delete form;
}
