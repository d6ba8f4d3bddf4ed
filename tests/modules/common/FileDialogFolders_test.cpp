// Where the file dialogs of the export and of the sound-file editors start:
// in their own last folder, else in the last document folder, else in the
// user's documents folder (the home folder when there is none), and never in
// the program's folder. Each dialog is opened through its editor's button.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>

#include "app/ExportAsWaveFrm.h"
#include "app/SoundFilePaths.h"
#include "controls/toolbars/DockKitButtons.h"
#include "modules/drums/DrumsFrm.h"
#include "modules/granulators/BubbleBlowerFrm.h"
#include "modules/loopplayer/LoopPlayerFrm.h"
#include "modules/soundio/SoundInFrm.h"
#include "modules/soundio/SoundOutFrm.h"
#include "platform/forms/Buttons.h"
#include "platform/forms/SpeedButton.h"
#include "tests/ScopedEnv.h"
#include "tests/modules/common/SampleEditorFixture.h"

using namespace edtest;
namespace fs = std::filesystem;

namespace {

// The folder a dialog shows first: the one asked for, else that of the file
// name it starts with (as the real dialog does).
std::string StartFolder(const plat::FileDialogRequest& r) {
    return r.initialDir.empty() ? ExtractDirectory(r.fileName) : r.initialDir;
}

class FileDialogFoldersTest : public SampleEditorFixture {
protected:
    void SetUp() override {
        SampleEditorFixture::SetUp();
        fs::create_directories(home / "Documents");
        fs::create_directories(home / ".config");
        SetLastDocumentDir("");
        SetLastSoundFileDir("");
        SetLastExportDir("");
    }
    void TearDown() override {
        SetLastDocumentDir("");
        SetLastSoundFileDir("");
        SetLastExportDir("");
        SampleEditorFixture::TearDown();
    }

    // Opens the dialog as the user does, cancels it, and says where it started.
    std::string StartedIn(const std::function<void()>& open) {
        const std::size_t before = files.requests().size();
        files.Cancel();
        open();
        EXPECT_EQ(files.requests().size(), before + 1) << "one dialog";
        return files.requests().size() == before + 1 ? StartFolder(files.requests().back()) : std::string();
    }

    const fs::path home = tmp.path() / "home";
    testkit::ScopedEnv useHome{"HOME", home.string()};
    testkit::ScopedEnv useConfig{"XDG_CONFIG_HOME", (home / ".config").string()};  // no user-dirs.dirs
    testkit::ScopedEnv useDocuments{"XDG_DOCUMENTS_DIR", (home / "Documents").string()};
};

}  // namespace

TEST_F(FileDialogFoldersTest, EveryDialogStartsInTheDocumentsThenWhereTheUserWasLast) {
    auto* exportForm = new TExportAsWaveForm(nullptr);
    struct Dialog {
        const char* name;
        bool exports;  // follows the export folder, else the sound-file folder
        std::function<void()> open;
    };
    auto editor = [&](const char* type) { return doc->CreateContraptionByType(type); };
    SWContraption* soundIn = editor("SoundIn");
    SWContraption* soundOut = editor("SoundOut");
    SWContraption* drums = editor("Drums");
    SWContraption* loop = editor("LoopPlayer");
    SWContraption* bubbles = editor("BubbleBlower");
    auto* in = OpenAs<TSoundInForm>(soundIn);
    auto* out = OpenAs<TSoundOutForm>(soundOut);
    auto* kit = OpenAs<TDrumsForm>(drums);
    auto* player = OpenAs<TLoopPlayerForm>(loop);
    auto* blower = OpenAs<TBubbleBlowerForm>(bubbles);
    ASSERT_TRUE(in && out && kit && player && blower);
    ClickOn(in->UseInputFileCheckBox);
    ASSERT_TRUE(in->OpenButton->Enabled());
    const Dialog dialogs[] = {
        {"Export as Wave", true, [&] { ClickOn(exportForm->ExportButton); }},
        {"SoundOut's file", true, [&] { ClickOn(out->OpenButton); }},
        {"SoundIn's file", false, [&] { ClickOn(in->OpenButton); }},
        {"a drum's sample", false, [&] { ClickOn(kit->FileButtons[0]); }},
        {"the loop player's sample", false, [&] { ClickOn(player->OpenButton); }},
        {"the bubble blower's sample", false, [&] { ClickOn(blower->OpenButton); }},
    };
    const std::string documents = (home / "Documents").string();
    for (const Dialog& d : dialogs) {
        SCOPED_TRACE(d.name);
        SetLastDocumentDir("");
        SetLastSoundFileDir("");
        SetLastExportDir("");
        EXPECT_EQ(StartedIn(d.open), documents) << "nothing known yet";
        {
            testkit::ScopedEnv gone("XDG_DOCUMENTS_DIR", (home / "Gone").string());
            EXPECT_EQ(StartedIn(d.open), home.string()) << "no documents folder";
        }
        SetLastDocumentDir(tmp.Path("songs/a.swh"));
        EXPECT_EQ(StartedIn(d.open), tmp.Path("songs")) << "the last document's folder";
        SetLastExportDir(tmp.Path("mixes/m.wav"));
        SetLastSoundFileDir(tmp.Path("samples/k.wav"));
        EXPECT_EQ(StartedIn(d.open), tmp.Path(d.exports ? "mixes" : "samples")) << "its own last folder first";
    }
    delete exportForm;
}
