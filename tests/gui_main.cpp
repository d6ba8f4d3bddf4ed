// Shared main of the window tests: the layer's application object, offscreen,
// with the program's face and LC_NUMERIC "C", and the in-memory services (no
// box or dialog can block a test run).
#include <sys/stat.h>

#include <cstdlib>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "platform/forms/Forms.h"
#include "platform/forms/UiFont.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

namespace {

// The user's folders, for the whole run: what Qt and the libraries it loads
// keep there (the file dialog's state, caches, the runtime folder) goes into
// a folder of the run's own, removed at exit, and never into the user's.
// Set before the application object: Qt reads them once.
class OwnUserFolders {
public:
    OwnUserFolders()
        : home_("HOME", dir_.str()),
          config_("XDG_CONFIG_HOME", dir_.Path(".config")),
          data_("XDG_DATA_HOME", dir_.Path(".local/share")),
          cache_("XDG_CACHE_HOME", dir_.Path(".cache")),
          state_("XDG_STATE_HOME", dir_.Path(".local/state")),
          runtime_("XDG_RUNTIME_DIR", dir_.Path("runtime")) {
        for (const char* folder : {".config", ".local/share", ".cache", ".local/state", "runtime"})
            std::filesystem::create_directories(dir_.path() / folder);
        chmod(dir_.Path("runtime").c_str(), 0700);  // Qt refuses a runtime folder others can enter
    }

private:
    testkit::TempDir dir_;
    testkit::ScopedEnv home_, config_, data_, cache_, state_, runtime_;
};

}  // namespace

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    const OwnUserFolders userFolders;
    TApplication app(argc, argv, plat::AppSetup::Tests);
    // Another face in place of the program's, to measure how a candidate
    // fits the windows ("Family:pixels", the pixels standing for the
    // 11-pixel dialog font).
    if (const char* face = std::getenv("SW_UI_FACE")) {
        const std::string spec = face;
        const auto colon = spec.rfind(':');
        plat::UiFace f = plat::ProgramUiFace();
        f.family = spec.substr(0, colon);
        if (colon != std::string::npos) f.dialogPixels = std::stoi(spec.substr(colon + 1));
        plat::SetUiFace(f);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
