#include "platform/shell/UserFolders.h"

#include <pwd.h>
#include <stdlib.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <system_error>

#include "platform/files/BinaryFile.h"

namespace fs = std::filesystem;

namespace plat {
namespace {

// A few lines, as the desktop writes it.
constexpr std::size_t kMaxUserDirsBytes = 1u << 20;

bool IsFolder(const fs::path& p) {
    std::error_code ec;
    return p.is_absolute() && fs::is_directory(p, ec);
}

// The value of XDG_DOCUMENTS_DIR in user-dirs.dirs: a quoted path that is
// absolute or starts with $HOME; empty when the file does not name one.
fs::path DocumentsFromUserDirs(const fs::path& home) {
    std::string text;
    int error = 0;
    // Only a regular file: a pipe in its place would hold the start for ever.
    ReadRegularFile((UserConfigFolder() / "user-dirs.dirs").string(), kMaxUserDirsBytes, text, error);
    std::istringstream in(text);
    const std::string key = "XDG_DOCUMENTS_DIR=\"";
    for (std::string line; std::getline(in, line);) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line.compare(start, key.size(), key) != 0) continue;
        const std::size_t from = start + key.size(), to = line.find('"', from);
        if (to == std::string::npos) return {};
        std::string value = line.substr(from, to - from);
        if (value.rfind("$HOME", 0) == 0) value = home.string() + value.substr(5);
        return value;
    }
    return {};
}

// $variable when it names an absolute path, else the folder under the home folder.
fs::path BaseFolder(const char* variable, const char* underHome) {
    const char* xdg = getenv(variable);
    if (xdg && *xdg && fs::path(xdg).is_absolute()) return xdg;
    return HomeFolder() / underHome;
}

}  // namespace

fs::path HomeFolder() {
    const char* home = getenv("HOME");
    std::string h = home && *home ? home : "";
    if (h.empty())
        if (passwd* pw = getpwuid(getuid())) h = pw->pw_dir ? pw->pw_dir : "";
    return h.empty() ? fs::path("/tmp") : fs::path(h);
}

fs::path UserConfigFolder() { return BaseFolder("XDG_CONFIG_HOME", ".config"); }

fs::path UserDataFolder() { return BaseFolder("XDG_DATA_HOME", ".local/share"); }

fs::path DocumentsFolder() {
    const fs::path home = HomeFolder();
    if (const char* env = getenv("XDG_DOCUMENTS_DIR"); env && IsFolder(env)) return env;
    if (const fs::path named = DocumentsFromUserDirs(home); IsFolder(named)) return named;
    return home;
}

}  // namespace plat
