#pragma once
// The user's folders (HOME and the XDG folders) pointed at a temporary folder
// of the test's own while it lives, created empty and removed afterwards: what
// the program, Qt or a plug-in keeps there (settings, the file dialog's state,
// caches, the runtime folder) never reaches the user's.
#include <sys/stat.h>

#include <filesystem>

#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

namespace testkit {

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
    OwnUserFolders(const OwnUserFolders&) = delete;
    OwnUserFolders& operator=(const OwnUserFolders&) = delete;

    const TempDir& Dir() const { return dir_; }

private:
    TempDir dir_;
    ScopedEnv home_, config_, data_, cache_, state_, runtime_;
};

}  // namespace testkit
