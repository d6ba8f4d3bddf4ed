#pragma once
// The user's own folders, as the freedesktop.org conventions name them.
#include <filesystem>

namespace plat {

// $HOME, else the account's home from the password database, else "/tmp".
std::filesystem::path HomeFolder();

// $XDG_CONFIG_HOME when it is an absolute path, else ~/.config.
std::filesystem::path UserConfigFolder();

// $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
std::filesystem::path UserDataFolder();

// Where the user keeps documents: $XDG_DOCUMENTS_DIR, else the documents
// folder that user-dirs.dirs in the configuration folder names, each only
// when it is an existing folder; else the home folder.
std::filesystem::path DocumentsFolder();

}  // namespace plat
