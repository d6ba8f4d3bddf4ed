// Check boxes, radio buttons, combo boxes and push buttons: a user's action
// raises the event, a setter called from code raises nothing.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QTimer>

#include "platform/forms/Buttons.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/ExtCtrls.h"
#include "platform/forms/GroupBox.h"
#include "platform/forms/Labels.h"
#include "platform/forms/StdCtrls.h"
#include "tests/platform/forms/TestWindows.h"

namespace {
// Holds one active form for each test. Controls built with that form as owner are freed with it in
// TearDown, so the tests keep plain pointers and delete by hand only what must go early or what
// the form does not own.
struct ButtonsTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm();
    void TearDown() override { delete form; }
    template <class C>
    C* Make(int x, int y) {
        // The form gets two roles here: as constructor argument it owns the control and frees it,
        // as parent it is the window the control sits in. Neither call does the work of the other.
        auto* c = new C(form);
        c->SetParent(form);
        c->SetLeft(x);
        c->SetTop(y);
        return c;
    }
    // A click takes both events, as it is raised on the release. Both fall on 3, 3 inside the
    // control, since a release outside it would not click.
    static void ClickOn(TControl* c) {
        c->SimulateMouse(QEvent::MouseButtonPress, mbLeft, 0, 3, 3);
        c->SimulateMouse(QEvent::MouseButtonRelease, mbLeft, 0, 3, 3);
    }
};
}  // namespace

TEST_F(ButtonsTest, CheckBoxRaisesOnClickForTheUserOnly) {
    auto* box = Make<TCheckBox>(10, 10);
    std::vector<bool> seen;
    // The handler reads Checked() while the event runs, so the vector proves the state had already
    // changed by then and was not set afterwards.
    box->OnClick = [&](TObject*) { seen.push_back(box->Checked()); };
    box->SetChecked(true);
    box->SetChecked(false);
    EXPECT_TRUE(seen.empty()) << "Checked from code is silent";
    ClickOn(box);
    ClickOn(box);
    EXPECT_EQ(seen, (std::vector<bool>{true, false})) << "the new state is there when OnClick runs";
    // Two clicks have brought the box back to unchecked, so the Space below must add a third
    // entry, true.
    box->SetFocus();
    testwin::SendKey(box, Qt::Key_Space, Qt::NoModifier, " ");
    EXPECT_EQ(seen, (std::vector<bool>{true, false, true})) << "Space clicks";
    // A right press neither toggles nor clicks.
    box->SimulateMouse(QEvent::MouseButtonPress, mbRight, 0, 3, 3);
    box->SimulateMouse(QEvent::MouseButtonRelease, mbRight, 0, 3, 3);
    EXPECT_EQ(seen.size(), 3u);
    EXPECT_TRUE(box->Checked());
}

TEST_F(ButtonsTest, RadioButtonsOfOneParentExcludeEachOtherWhenClicked) {
    auto* a = Make<TRadioButton>(10, 10);
    auto* b = Make<TRadioButton>(10, 40);
    // The panel gives the third button a different parent while the form stays the owner of all
    // three, so a group is shown to depend on the parent and not on the owner.
    auto* elsewhere = new TPanel(form);
    elsewhere->SetParent(form);
    elsewhere->SetBounds(200, 0, 150, 100);
    auto* c = new TRadioButton(form);
    c->SetParent(elsewhere);
    c->SetChecked(true);
    int clicksA = 0, clicksB = 0;
    a->OnClick = [&](TObject*) { ++clicksA; };
    b->OnClick = [&](TObject*) { ++clicksB; };

    // Both buttons are set before the first is checked: if a setter cleared the neighbours, b
    // would have cleared a.
    a->SetChecked(true);
    b->SetChecked(true);
    EXPECT_TRUE(a->Checked()) << "code sets each button alone";
    // Clearing both gives the clicks below a start with neither button checked, which a user's
    // clicks could not reach.
    a->SetChecked(false);
    b->SetChecked(false);
    EXPECT_FALSE(a->Checked() || b->Checked()) << "code may leave none checked";
    EXPECT_EQ(clicksA + clicksB, 0);

    ClickOn(b);
    EXPECT_TRUE(b->Checked());
    EXPECT_EQ(clicksB, 1);
    ClickOn(a);
    EXPECT_TRUE(a->Checked());
    EXPECT_FALSE(b->Checked());
    EXPECT_TRUE(c->Checked()) << "another parent's group is left alone";
    // The count is already 1 from the first click on this button. A second click neither unchecks
    // it nor raises OnClick.
    ClickOn(a);
    EXPECT_EQ(clicksA, 1) << "a click on the checked button changes nothing";
}

TEST_F(ButtonsTest, ComboBoxRaisesOnChangeForTheUserOnly) {
    auto* combo = Make<TComboBox>(10, 10);
    int changes = 0;
    combo->OnChange = [&](TObject*) { ++changes; };
    // Filling the list selects nothing, so the index starts at -1 and not at the first item.
    combo->SetItems({"one", "two", "three"});
    EXPECT_EQ(combo->ItemIndex(), -1);
    combo->SetItemIndex(2);
    EXPECT_EQ(combo->Text(), "three");
    // With three items, 7 is out of range. That drops the selection to -1; it does not keep the
    // earlier 2 or stop at the last item.
    combo->SetItemIndex(7);
    EXPECT_EQ(combo->ItemIndex(), -1);
    combo->SetItemIndex(0);
    combo->AddItem("four");
    EXPECT_EQ(combo->ItemIndex(), 0);
    EXPECT_EQ(changes, 0) << "nothing set from code is a change";
    // The user steps to the next item with the keyboard.
    combo->SetFocus();
    // The key goes to the inner toolkit widget, which is where real typing arrives. It steps from
    // index 0 to 1 and raises exactly one OnChange.
    testwin::SendKey(combo->Combo(), Qt::Key_Down);
    EXPECT_EQ(combo->ItemIndex(), 1);
    EXPECT_EQ(changes, 1);
}

TEST_F(ButtonsTest, ButtonSetsItsFormsModalResultBeforeOnClick) {
    // This form has no owner, so the test deletes it itself at the end.
    auto* dialog = new TForm(nullptr);
    dialog->SetBounds(50, 50, 200, 100);
    auto* ok = new TButton(dialog);
    ok->SetParent(dialog);
    ok->SetCaption("OK");
    ok->SetModalResult(mrOk);
    TModalResult seen = mrNone;
    // Reading the dialog's result inside the handler shows the order: it must hold mrOk before
    // OnClick starts.
    ok->OnClick = [&](TObject*) { seen = dialog->ModalResult(); };
    // ShowModal does not return until the dialog is done, so the click has to be queued first. The
    // zero timer fires once the modal loop is running, while the captured locals are still alive.
    QTimer::singleShot(0, [&] { ClickOn(ok); });
    EXPECT_EQ(dialog->ShowModal(), mrOk);
    EXPECT_EQ(seen, mrOk);
    // A button without a modal result only clicks.
    auto* other = new TButton(dialog);
    other->SetParent(dialog);
    other->SetTop(40);
    int clicks = 0;
    other->OnClick = [&](TObject*) {
        ++clicks;
        dialog->SetModalResult(mrCancel);
    };
    QTimer::singleShot(0, [&] { ClickOn(other); });
    // The same dialog runs a second time, so the mrOk left by the first run must neither end this
    // run nor become its answer.
    EXPECT_EQ(dialog->ShowModal(), mrCancel);
    EXPECT_EQ(clicks, 1);
    delete dialog;
}

TEST(ButtonCaptionTest, TheAcceleratorMarkIsNotShown) {
    // A key of 0 means the caption has no accelerator. In "&&Save &as" the pair becomes one plain
    // "&", and the later single mark gives 'A', in upper case whatever the caption has. A lone
    // mark at the very end stays as text.
    const struct {
        const char* caption;
        const char* shown;
        char key;
    } cases[] = {{"&Help", "Help", 'H'},
                 {"Save && Close", "Save & Close", 0},
                 {"End&", "End&", 0},
                 {"&&Save &as", "&Save as", 'A'},
                 {"Gate 1 && 2", "Gate 1 & 2", 0},
                 {"Plain", "Plain", 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(plat::WithoutAccelerator(c.caption), c.shown) << c.caption;
        EXPECT_EQ(plat::AcceleratorOf(c.caption), c.key) << c.caption;
    }
    EXPECT_EQ(plat::EscapeAccelerators("Bass & Drums.wav"), "Bass && Drums.wav");
    // A round trip: "a&&b&" is escaped to "a&&&&b&&", and taking the marks out again gives back
    // the first text.
    EXPECT_EQ(plat::WithoutAccelerator(plat::EscapeAccelerators("a&&b&")), "a&&b&");
}

// Alt with a caption's letter: a button is clicked, a check box and a radio
// button take the focus and are clicked, a label focuses its FocusControl
// and a group box its first control; a hidden or disabled control is left
// alone.
TEST_F(ButtonsTest, AltWithTheAcceleratorActs) {
    auto* button = Make<TButton>(10, 10);
    button->SetCaption("&Go");
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    auto* check = Make<TCheckBox>(10, 40);
    check->SetCaption("&Loop");
    auto* radio = Make<TRadioButton>(10, 60);
    radio->SetCaption("&Timed");
    auto* edit = Make<TEdit>(10, 80);
    auto* label = Make<TLabel>(150, 80);
    label->SetCaption("&Name:");
    label->SetFocusControl(edit);
    auto* group = Make<TGroupBox>(150, 10);
    group->SetCaption("&Devices");
    auto* inner = new TCheckBox(form);
    inner->SetParent(group);
    inner->SetBounds(8, 20, 80, 17);
    auto* plain = Make<TCheckBox>(10, 100);
    plain->SetCaption("Save && Close");
    // Events queued while the controls were built are handled before the first key is sent.
    QApplication::processEvents();

    // The key goes to the widget that has the focus at that moment, as from a keyboard, so each
    // step starts where the one before left the focus. The form is the fallback while nothing is
    // focused.
    auto alt = [&](int key) {
        testwin::SendKey(QApplication::focusWidget() ? QApplication::focusWidget() : form, key, Qt::AltModifier);
    };
    alt(Qt::Key_G);
    EXPECT_EQ(clicks, 1);
    alt(Qt::Key_L);
    EXPECT_TRUE(check->Checked());
    EXPECT_TRUE(check->Focused());
    alt(Qt::Key_T);
    EXPECT_TRUE(radio->Checked());
    EXPECT_TRUE(radio->Focused());
    alt(Qt::Key_N);
    EXPECT_TRUE(edit->Focused()) << "the label hands the focus on";
    alt(Qt::Key_D);
    EXPECT_TRUE(inner->Focused());
    EXPECT_FALSE(inner->Checked()) << "a group box only focuses";
    alt(Qt::Key_S);
    EXPECT_FALSE(plain->Checked()) << "\"&&\" is no accelerator";

    // After this the disabled button must leave clicks at 1. The hidden check box was checked
    // earlier, so another click would show as unchecked.
    button->SetEnabled(false);
    alt(Qt::Key_G);
    check->Hide();
    alt(Qt::Key_L);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(check->Checked());
    delete edit;
    alt(Qt::Key_N);  // the label's FocusControl is gone: nothing happens
}

// A window's key runs its action from any control of that window, and not
// from another window.
TEST_F(ButtonsTest, AWindowsKeyActsAnywhereInThatWindowOnly) {
    auto* edit = Make<TEdit>(10, 10);
    edit->SetFocus();
    int helps = 0;
    // The action is tied to the form, yet the key is sent to the edit inside it, so it has to be
    // found from the focused control's window.
    plat::AddWindowShortcut(*form, "F1", [&] { ++helps; });
    testwin::SendKey(edit, Qt::Key_F1);
    EXPECT_EQ(helps, 1);
    // A second window, outside the fixture's care, is active now. Its F1 must not reach the action
    // of the first form, so the count stays at 1.
    TForm* other = testwin::MakeActiveForm();
    testwin::SendKey(other, Qt::Key_F1);
    EXPECT_EQ(helps, 1);
    delete other;
}
