#pragma once
// Where plug-in libraries are looked for, in order: the folder given (the
// program's own, beside its executable), then the folders named by VST_PATH
// (separated by ':'), or, when it names none, the user's ~/.vst and ~/.lxvst,
// then /usr/local/lib/vst, /usr/local/lib/lxvst, /usr/lib/vst and
// /usr/lib/lxvst, where the distributions' plug-in packages install theirs
// (under either name).
#include <string>
#include <vector>

namespace plat {

// The folders in order, each once (as written; a folder need not exist).
// Empty entries of VST_PATH are skipped; without HOME there is no ~/.vst.
std::vector<std::string> PluginSearchFolders(const std::string& programFolder);

}  // namespace plat
