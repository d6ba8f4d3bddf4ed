#pragma once
// An editor fixture with one contraption of a module type, made through its maker as
// the New menu makes it, and the user's hand on sliders and combo boxes.
#include <gtest/gtest.h>

#include <QComboBox>

#include <string>

#include "core/document/SWDocument.h"
#include "modules/ModuleMakers.h"
#include "platform/forms/ComboBox.h"
#include "tests/app/EditorFixture.h"
#include "tests/platform/forms/TestWindows.h"

namespace fxtest {

template <class P, class Form>
class ModuleEditorTest : public edtest::EditorFixture {
protected:
    explicit ModuleEditorTest(std::string type) : type_(std::move(type)) {}

    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
        c = doc->CreateContraptionByType(type_);
        ASSERT_NE(c, nullptr);
        p = static_cast<P*>(c->GetProcessor());
    }
    Form* Open() { return OpenAs<Form>(c); }

    SWContraption* c = nullptr;
    P* p = nullptr;

private:
    std::string type_;
};

inline void DragHorizontally(TControl* c, int fromX, int toX, int y) {
    edtest::Press(c, mbLeft, fromX, y);
    c->SimulateMouse(QEvent::MouseMove, mbLeft, ssLeft, toX, y);
    edtest::Release(c, mbLeft, toX, y);
}

// The user steps to an item with the keyboard.
inline void Choose(TComboBox* box, int item) {
    box->SetFocus();
    while (box->ItemIndex() < item) testwin::SendKey(box->Combo(), Qt::Key_Down);
    while (box->ItemIndex() > item) testwin::SendKey(box->Combo(), Qt::Key_Up);
}

}  // namespace fxtest
