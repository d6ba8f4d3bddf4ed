#pragma once
// The editor fixture for the sample players' editors: the test's folder is
// the one sound-file folder, and the file dialogs answer from a script.
#include <string>
#include <vector>

#include "app/SoundFilePaths.h"
#include "modules/ModuleMakers.h"
#include "platform/seams/file_dialogs.h"
#include "tests/app/EditorFixture.h"

namespace edtest {

class SampleEditorFixture : public EditorFixture {
protected:
    void SetUp() override {
        EditorFixture::SetUp();
        RegisterModuleMakers();
        folders_ = SoundFilePaths().Folders();
        SoundFilePaths().SetFolders({tmp.str() + "/"});
    }
    void TearDown() override {
        SoundFilePaths().SetFolders(folders_);
        EditorFixture::TearDown();
    }

    plat::ScriptedFileDialogs files;
    plat::ScopedFileDialogs useFiles{files};

private:
    std::vector<std::string> folders_;
};

}  // namespace edtest
