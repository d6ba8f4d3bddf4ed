/*
 * Builds the search list by passing each candidate through AddOnce, so the first mention of a
 * folder fixes its place and later ones are dropped. Repeats are found by comparing text alone:
 * "/a" and "/a/" both stay.
 */
#include "platform/plugin/PluginFolders.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace plat {

namespace {

void AddOnce(std::vector<std::string>& folders, const std::string& folder) {
    if (!folder.empty() && std::find(folders.begin(), folders.end(), folder) == folders.end())
        folders.push_back(folder);
}

}  // namespace

std::vector<std::string> PluginSearchFolders(const std::string& programFolder) {
    std::vector<std::string> folders;
    AddOnce(folders, programFolder);
    bool named = false;
    if (const char* list = std::getenv("VST_PATH")) {
        std::istringstream in(list);
        for (std::string folder; std::getline(in, folder, ':');) {
            // Set by a non-empty entry even when AddOnce drops it as a repeat. VST_PATH "::"
            // leaves it false and the default folders follow.
            named = named || !folder.empty();
            AddOnce(folders, folder);
        }
    }
    if (!named) {
        // Both names are in use for the same kind of library.
        const char* home = std::getenv("HOME");
        for (const char* kind : {"vst", "lxvst"})
            if (home && *home) AddOnce(folders, std::string(home) + "/." + kind);
        for (const char* prefix : {"/usr/local/lib/", "/usr/lib/"})
            for (const char* kind : {"vst", "lxvst"}) AddOnce(folders, std::string(prefix) + kind);
    }
    return folders;
}

}  // namespace plat
