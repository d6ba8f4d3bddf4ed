// The I/O types from the main window's New menu: each made once, its item
// disabled while it exists and enabled again when it goes.
#include <gtest/gtest.h>

#include <string>

#include "app/MainFrm.h"
#include "core/document/SWDocument.h"
#include "core/patch/SWContraption.h"
#include "modules/ModuleMakers.h"
#include "platform/forms/Menus.h"
#include "tests/app/MainWindowKit.h"

namespace {
class IONewMenu : public mainkit::MainWindowTest {
protected:
    TMenuItem* Item(TMainForm& f, const std::string& type) {
        TMenuItem* io = nullptr;
        for (int i = 0; i < f.PatcherNewItem->Count(); ++i)
            if (f.PatcherNewItem->Items(i)->Caption() == "Input / Output") io = f.PatcherNewItem->Items(i);
        if (!io) return nullptr;
        for (int i = 0; i < io->Count(); ++i)
            if (io->Items(i)->Caption() == type) return io->Items(i);
        return nullptr;
    }
    // A right press on the empty patcher, as the user opens the menu there.
    void OpenPatcherMenu(TMainForm& f) { f.PatcherPanelMouseDown(f.PatcherPanel, mbRight, {}, 5, 5); }
};
}  // namespace

TEST_F(IONewMenu, EachIOTypeFromTheNewMenu) {
    RegisterModuleMakers();
    TMainForm* f = Open();
    std::vector<std::string> types = {"SoundIn", "SoundOut"};
    for (int k = 1; k <= 7; ++k) types.push_back("AuxOut" + std::to_string(k));
    for (int k = 1; k <= 7; ++k) types.push_back("AuxIn" + std::to_string(k));
    SWDocument* doc = SWDocument::Instance();
    ASSERT_NE(doc, nullptr);
    for (const std::string& type : types) {
        TMenuItem* item = Item(*f, type);
        ASSERT_NE(item, nullptr) << type;
        OpenPatcherMenu(*f);
        EXPECT_TRUE(item->Enabled()) << type;
        const int before = doc->GetContraptionCount();
        item->Click();
        ASSERT_EQ(doc->GetContraptionCount(), before + 1) << type;
        EXPECT_EQ(doc->GetContraption(before)->GetName(), type);
        OpenPatcherMenu(*f);
        EXPECT_FALSE(item->Enabled()) << type << ": one at a time";
    }
    // Deleting SoundIn gives its item back.
    for (int i = 0; i < doc->GetContraptionCount(); ++i)
        if (doc->GetContraption(i)->GetName() == "SoundIn") doc->DeleteContraption(doc->GetContraption(i));
    OpenPatcherMenu(*f);
    EXPECT_TRUE(Item(*f, "SoundIn")->Enabled());
}
