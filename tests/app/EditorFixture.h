#pragma once
// What the editor tests share: a document, the seams in memory, a window
// whose scroll box is the properties pane (10-pixel scroll steps, as the main
// window's) with the editor host over it, and the user's hand on the preset
// grid, the parameter popup and the Set Value dialog.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "app/ContraptionForm.h"
#include "app/PianoNotesFrm.h"
#include "app/PresetMenuFrm.h"
#include "app/PropertiesPaneHost.h"
#include "app/SetValueFrm.h"
#include "controls/KWFlatButton.h"
#include "controls/KWNumberEdit.h"
#include "controls/KWPianoKeyboard.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/TContraptionFormState.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/Labels.h"
#include "platform/forms/Menus.h"
#include "platform/forms/ScrollBox.h"
#include "platform/seams/clipboard.h"
#include "platform/seams/help.h"
#include "platform/seams/messages.h"
#include "tests/core/patch/PatchTestKit.h"
#include "tests/platform/forms/TestWindows.h"

namespace edtest {

// The document, the seams in memory, and a window whose scroll box is the
// properties pane (10-pixel scroll steps, as the main window's).
class EditorFixture : public ::testing::Test, protected patchtest::MemorySeams {
protected:
    void SetUp() override {
        doc = SWDocument::CreateInstance(dialogs, nullptr);
        window = testwin::MakeActiveForm(700, 500);
        pane = new TScrollBox(window);
        pane->SetParent(window);
        pane->SetBorderStyle(bsNone);
        pane->SetBounds(0, 0, 600, 400);
        pane->HorzScrollBar().SetIncrement(10);
        pane->VertScrollBar().SetIncrement(10);
        host = std::make_unique<SWPropertiesPaneHost>(*pane);
        plat::InstallEditorHost(host.get());
    }
    void TearDown() override {
        delete doc;  // ends the contraptions and their editors
        plat::InstallEditorHost(nullptr);
        delete window;
        QApplication::processEvents();
    }

    // Opens the contraption's editor in the pane.
    template <class Form>
    Form* OpenAs(SWContraption* c) {
        c->ShowForm();
        return dynamic_cast<Form*>(c->GetFormState().GetForm());
    }
    // The document has no unsaved change now.
    void MarkSaved() {
        dialogs.saveNames.push_back(tmp.Path("saved.swh"));
        ASSERT_TRUE(doc->SaveAs());
        ASSERT_FALSE(doc->IsModified());
    }

    patchtest::FakeDialogs dialogs;
    SWDocument* doc = nullptr;
    TForm* window = nullptr;
    TScrollBox* pane = nullptr;
    std::unique_ptr<SWPropertiesPaneHost> host;
    testkit::TempDir tmp;
};

// Mouse on a control, in its client coordinates.
inline void Press(TControl* c, TMouseButton b, int x, int y) {
    c->SimulateMouse(QEvent::MouseButtonPress, b, 0, x, y);
}
inline void Release(TControl* c, TMouseButton b, int x, int y) {
    c->SimulateMouse(QEvent::MouseButtonRelease, b, 0, x, y);
}
inline void ClickOn(TControl* c, TMouseButton b = mbLeft, int x = 3, int y = 3) {
    Press(c, b, x, y);
    Release(c, b, x, y);
}
inline void DragVertically(TControl* c, int x, int fromY, int toY) {
    Press(c, mbLeft, x, fromY);
    c->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, x, toY);
    Release(c, mbLeft, x, toY);
}

// Runs `act` once the modal loop that the next call starts is running.
inline void WhenModal(std::function<void()> act) { QTimer::singleShot(0, std::move(act)); }

// The user opens an editor's preset grid and does `inside` there (which
// must end the grid: a choice, or a press outside it).
inline void WithPresetMenu(TContraptionForm* e, std::function<void(TPresetMenuForm&)> inside) {
    WhenModal([inside] { inside(TPresetMenuForm::Instance()); });
    Press(e->PresetButton, mbLeft, 3, 3);
    Release(e->PresetButton, mbLeft, 3, 3);
}
// On the grid: the mouse over a slot.
inline void HoverSlot(TPresetMenuForm& m, int slot) {
    TRect r = m.CellRect(slot);
    m.SimulateMouse(QEvent::MouseMove, mbLeft, 0, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
}
// A left click on a slot.
inline void ClickSlot(TPresetMenuForm& m, int slot) {
    HoverSlot(m, slot);
    TRect r = m.CellRect(slot);
    ClickOn(&m, mbLeft, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
}
// A right click on a slot and the item chosen from its menu (the menu as
// it was offered is kept in `offered`: caption and enabled state per item).
inline void SlotCommand(TPresetMenuForm& m, int slot, TMenuItem* item, std::string* offered = nullptr) {
    plat::ScopedMenuPresenter choose([&](TPopupMenu& menu, int, int) -> TMenuItem* {
        if (offered)
            for (int i = 0; i < menu.Items().Count(); ++i) {
                TMenuItem* it = menu.Items().Items(i);
                if (it->IsLine()) continue;
                *offered += it->Caption() + (it->Enabled() ? "+ " : "- ");
            }
        return item;
    });
    HoverSlot(m, slot);
    TRect r = m.CellRect(slot);
    ClickOn(&m, mbRight, r.Left + r.Width() / 2, r.Top + r.Height() / 2);
}

// A right press on a bound control and the popup item chosen (by caption);
// `enabled` tells whether "Set Value..." was offered.
inline void PopupChoose(TControl* control, const std::string& caption, bool* setValueEnabled = nullptr) {
    plat::ScopedMenuPresenter choose([&](TPopupMenu& menu, int, int) -> TMenuItem* {
        TMenuItem* chosen = nullptr;
        for (int i = 0; i < menu.Items().Count(); ++i) {
            TMenuItem* it = menu.Items().Items(i);
            if (it->Caption() == "Set Value..." && setValueEnabled) *setValueEnabled = it->Enabled();
            if (it->Caption() == caption) chosen = it;
        }
        return chosen;
    });
    ClickOn(control, mbRight, 3, 3);
}

// The note picker while it shows, or nullptr.
inline TPianoNotes* OpenPicker() {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* p = dynamic_cast<TPianoNotes*>(w); p && p->isVisible()) return p;
    return nullptr;
}
// A point on a key: low on the keyboard for a white key, high for a black one.
inline TPoint PointOnKey(KWPianoKeyboard& kb, int key) {
    for (int y : {kb.ClientHeight() - 4, 10})
        for (int x = 0; x < kb.ClientWidth(); ++x)
            if (kb.KeyAt(x, y) == key) return {x + 2, y};
    return {-1, -1};
}

// In the Set Value dialog, once it shows: types the values and presses OK
// (or Cancel).
inline void AnswerSetValue(std::string primary, std::string secondary, bool ok) {
    WhenModal([=] {
        TSetValueForm& f = TSetValueForm::Instance();
        f.PrimaryValueEdit->Edit().SetText(primary);
        if (!secondary.empty()) f.SecondaryValueEdit->Edit().SetText(secondary);
        ClickOn(ok ? f.OKButton : f.Button2);
    });
}

}  // namespace edtest
