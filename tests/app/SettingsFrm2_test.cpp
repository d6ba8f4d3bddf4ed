// The settings dialog: filled from the engine, the device cells with their
// channel pairs, the buffer labels, Apply's buffer-size rule, a stored size
// that the lists do not offer, and the MIDI devices.
#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCursor>
#include <QTest>
#include <QTimer>

#include <memory>

#include "app/EngineModule.h"
#include "app/SelectDirectoryFrm.h"
#include "app/SettingsFrm2.h"
#include "app/SoundFilePaths.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/Labels.h"
#include "platform/forms/ListBox.h"
#include "platform/forms/PageControl.h"
#include "platform/forms/StringGrid.h"
#include "platform/midi/MemoryMidi.h"
#include "platform/registry/Registry.h"
#include "platform/seams/messages.h"
#include "platform/wave/MemoryWave.h"
#include "tests/TempDir.h"
#include "tests/app/EditorFixture.h"

using edtest::ClickOn;

namespace {
class SettingsTest : public ::testing::Test {
protected:
    void SetUp() override {
        wave_.AddDevice(plat::WaveDirection::Output, "Stereo Out", 2);
        wave_.AddDevice(plat::WaveDirection::Output, "Quad Out", 4);
        wave_.AddDevice(plat::WaveDirection::Input, "Line In", 2);
        midi_.AddDevice("Keys");
        midi_.AddDevice("Clock Box");
        engine_ = std::make_unique<TEngineModule>(nullptr, &wave_, &midi_);
        form = new TSettingsForm(nullptr);
    }
    void TearDown() override {
        delete form;
        engine_.reset();
    }
    TRealTimeEngine& Engine() { return *RealTimeEngine; }

    testkit::TempDir tmp_;
    plat::ScopedSettingsFolder settings_{tmp_.path() / "config"};
    plat::ScriptedMessages messages;
    plat::ScopedMessages useMessages{messages};
    plat::MemoryWaveBackend wave_;
    plat::MemoryMidiBackend midi_;
    std::unique_ptr<TEngineModule> engine_;
    TSettingsForm* form = nullptr;
};
}  // namespace

TEST(SettingsTexts, DeviceCellsShowTheirChannelPairs) {
    const std::vector<std::string> names = {"(None)", "Stereo", "Quad"};
    const std::vector<int> channels = {0, 2, 4};
    using A = std::array<int, 8>;
    struct {
        A devices;
        int port;
        const char* text;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 0}, 0, " (None)"},
        {{1, 0, 0, 0, 0, 0, 0, 0}, 0, " Stereo"},
        {{1, 1, 0, 0, 0, 0, 0, 0}, 0, " Stereo  (*)"},
        {{1, 1, 0, 0, 0, 0, 0, 0}, 1, " Stereo  (*)"},
        {{2, 2, 0, 0, 0, 0, 0, 0}, 0, " Quad   (1:2)"},
        {{2, 2, 0, 0, 0, 0, 0, 0}, 1, " Quad   (3:4)"},
        {{2, 2, 2, 0, 0, 0, 0, 0}, 0, " Quad   (1:2*)"},
        {{2, 2, 2, 0, 0, 0, 0, 0}, 1, " Quad   (3:4)"},
        {{2, 2, 2, 0, 0, 0, 0, 0}, 2, " Quad   (1:2*)"},
        {{2, 0, 0, 0, 0, 0, 0, 2}, 7, " Quad   (3:4)"},
        {{5, 0, 0, 0, 0, 0, 0, 0}, 0, " (None)"},  // a device no longer listed
    };
    for (const auto& k : cases)
        EXPECT_EQ(TSettingsForm::DeviceCellText(names, channels, k.devices, k.port), k.text) << k.text;
    EXPECT_EQ(TSettingsForm::BufferDurationText(16384), "( 92 ms )");
    EXPECT_EQ(TSettingsForm::LatencyText(16384, 4), "( Total latency = 371 ms )");
}

TEST_F(SettingsTest, ShowsTheEngineAndAppliesChoices) {
    Engine().SetOutDevice(0, 1);
    Engine().SetOutDevice(1, 1);
    Engine().WaveStream().SetOutputBuffers(4, 16384);
    Engine().WaveStream().SetInputBuffers(4, 16384);
    form->Show();  // filled as it shows
    QApplication::setActiveWindow(form);
    QApplication::processEvents();
    EXPECT_EQ(form->Caption(), "Sablewire Settings");
    EXPECT_EQ(form->PageControl1->ActivePage(), form->OutputTabSheet);
    EXPECT_EQ(form->MidiTabSheet->Caption(), "MIDI && Sync");
    EXPECT_EQ(form->OutputGrid->Cells(0, 0), " SoundOut");
    EXPECT_EQ(form->OutputGrid->Cells(1, 0), " Stereo Out  (*)");
    EXPECT_EQ(form->OutputGrid->Cells(1, 2), " (None)");
    EXPECT_EQ(form->InputGrid->Cells(0, 7), " AuxIn7");
    EXPECT_EQ(form->OutBufferSizeComboBox->Text(), "16384");
    EXPECT_EQ(form->OutBufferDurationLabel->Caption(), "( 92 ms )");
    EXPECT_EQ(form->OutLatencyLabel->Caption(), "( Total latency = 371 ms )");
    EXPECT_EQ(form->MidiControllersDeviceComboBox->Item(0), "(None)");
    EXPECT_EQ(form->MidiControllersDeviceComboBox->ItemIndex(), Engine().ControllersInput().DeviceIndex() + 1);
    EXPECT_FALSE(form->ApplyButton->Enabled());

    // The focus on the input grid brings its box; elsewhere none shows.
    form->PageControl1->SetActivePage(form->InputTabSheet);
    form->InputGrid->SetFocus();
    QApplication::processEvents();
    EXPECT_TRUE(form->InputDeviceComboBox->Visible());
    form->InBufferSizeComboBox->SetFocus();
    QApplication::processEvents();
    EXPECT_FALSE(form->InputDeviceComboBox->Visible());
    EXPECT_FALSE(form->OutputDeviceComboBox->Visible());
    form->PageControl1->SetActivePage(form->OutputTabSheet);

    // A device chosen for the second port, over its cell.
    form->OutputGrid->SetRow(1);
    form->PlaceDeviceBox(true, 1);
    EXPECT_TRUE(form->OutputDeviceComboBox->Visible());
    form->OutputDeviceComboBox->SetItemIndex(2);
    form->OutputDeviceComboBoxChange();
    EXPECT_EQ(form->OutputGrid->Cells(1, 0), " Stereo Out");
    EXPECT_EQ(form->OutputGrid->Cells(1, 1), " Quad Out   (1:2)");
    EXPECT_TRUE(form->ApplyButton->Enabled());
    EXPECT_EQ(Engine().OutDevice(1), 1) << "nothing applied before Apply";

    form->MidiSyncDeviceComboBox->SetItemIndex(2);
    form->MidiSyncDeviceComboBox->OnChange(form->MidiSyncDeviceComboBox);
    form->DirectoriesListBox->AddItem("/snd/");

    // An input size below the output size is set to it, with a warning.
    form->OutBufferSizeComboBox->SetItemIndex(2);  // 8192
    form->InBufferSizeComboBox->SetItemIndex(0);   // 2048
    form->ApplyButtonClick();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Invalid Audio Input Buffer Size");
    EXPECT_EQ(form->InBufferSizeComboBox->Text(), "8192");
    EXPECT_EQ(Engine().WaveStream().InputBufferSize(), 8192);
    EXPECT_EQ(Engine().WaveStream().OutputBufferSize(), 8192);
    EXPECT_EQ(Engine().OutDevice(1), 2);
    EXPECT_EQ(Engine().SyncInput().DeviceIndex(), 1);
    EXPECT_EQ(SoundFilePaths().Folders(), std::vector<std::string>{"/snd/"});
    EXPECT_FALSE(form->ApplyButton->Enabled());

    // OK with nothing changed applies nothing; the last Apply stays.
    Engine().SetOutDevice(1, 0);
    form->OkButtonClick();
    EXPECT_EQ(Engine().OutDevice(1), 0);
    EXPECT_EQ(form->ModalResult(), mrOk);
}

TEST_F(SettingsTest, AStoredBufferSizeOutsideTheListsIsKept) {
    Engine().WaveStream().SetOutputBuffers(3, 1000);
    Engine().WaveStream().SetInputBuffers(3, 12000);
    const int out = Engine().WaveStream().OutputBufferSize();
    const int in = Engine().WaveStream().InputBufferSize();
    form->FormShow();
    EXPECT_EQ(form->OutBufferSizeComboBox->Text(), std::to_string(out));
    EXPECT_EQ(form->InBufferSizeComboBox->Text(), std::to_string(in));
    form->OverdriveCheckBox->SetChecked(true);
    form->ApplyButtonClick();
    EXPECT_EQ(Engine().WaveStream().OutputBufferSize(), out);
    EXPECT_EQ(Engine().WaveStream().InputBufferSize(), in);
    EXPECT_EQ(Engine().WaveStream().OutputBufferCount(), 3);
    EXPECT_TRUE(Engine().WaveStream().Overdrive());
}

// A port's device picked with the mouse, as a user does it: a click on the
// device cell brings the combo box over it, a click on the combo box opens
// its list (the list taking the focus leaves the combo box where it is), a
// click on an item picks it and closes the list. From the cell, one Tab
// reaches the combo box itself.
TEST_F(SettingsTest, ADeviceIsPickedWithTheMouseAndReachedWithOneTab) {
    form->Show();
    QApplication::setActiveWindow(form);
    QApplication::processEvents();
    TRect cell = form->OutputGrid->CellRect(1, 1);
    ClickOn(form->OutputGrid, mbLeft, cell.Left + 5, cell.Top + 5);
    EXPECT_EQ(form->OutputGrid->Row(), 1);
    ASSERT_TRUE(form->OutputDeviceComboBox->Visible());
    QComboBox* combo = form->OutputDeviceComboBox->Combo();
    // The pointer where the click is, as a user's is: the list takes a
    // release only from a pointer that moved away from where it opened.
    QCursor::setPos(combo->mapToGlobal(combo->rect().center()));
    QTest::mouseClick(combo, Qt::LeftButton, {}, combo->rect().center());
    QApplication::processEvents();
    auto* list = qobject_cast<QAbstractItemView*>(QApplication::focusWidget());
    ASSERT_TRUE(QApplication::activePopupWidget()) << "the list opened";
    ASSERT_TRUE(list);
    EXPECT_TRUE(form->OutputDeviceComboBox->Visible()) << "and the combo box stayed";
    const QRect item = list->visualRect(list->model()->index(2, 0));
    QCursor::setPos(list->viewport()->mapToGlobal(item.center()));
    QTest::mouseMove(list->viewport(), item.center());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item.center());
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "the list closed";
    EXPECT_EQ(form->OutDeviceChoice(1), 2);
    EXPECT_EQ(form->OutputGrid->Cells(1, 1), " Quad Out   (1:2)");
    EXPECT_TRUE(form->ApplyButton->Enabled());
    EXPECT_TRUE(form->OutputDeviceComboBox->Visible());

    form->OutputGrid->SetFocus();
    QApplication::processEvents();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), combo) << "one Tab from the cell";
}

// A folder added from the folder chooser ends with one '/': the root is "/".
TEST_F(SettingsTest, AnAddedFolderEndsWithOneSlash) {
    auto* chooser = new TDirectorySelectionForm(nullptr);
    SoundFilePaths().SetFolders({});
    form->Show();
    for (const std::string& folder : {std::string("/"), tmp_.str()}) {
        QTimer::singleShot(0, [&] {
            chooser->SetDirectory(folder);
            ClickOn(chooser->OKButton);
        });
        ClickOn(form->AddButton);
    }
    EXPECT_EQ(form->DirectoriesListBox->Items(), (std::vector<std::string>{"/", tmp_.str() + "/"}));
    delete chooser;
}
