// Where plug-in libraries are looked for: the program's own folder, then the
// folders VST_PATH names, or else the user's and the system's, under both
// names in use (vst and lxvst).
#include <gtest/gtest.h>

#include <optional>

#include "platform/plugin/PluginFolders.h"
#include "tests/ScopedEnv.h"

TEST(PluginFolders, TheProgramsFolderThenVstPathOrTheUsual) {
    using Folders = std::vector<std::string>;
    const std::string own = "/opt/sw/VSTplugins";
    const Folders system = {"/usr/local/lib/vst", "/usr/local/lib/lxvst", "/usr/lib/vst", "/usr/lib/lxvst"};
    const Folders usual = {own,           "/home/ann/.vst",       "/home/ann/.lxvst", system[0],
                           system[1],     system[2],              system[3]};
    const Folders homeless = {own, system[0], system[1], system[2], system[3]};
    struct Case {
        std::optional<std::string> vstPath;  // none: unset
        std::optional<std::string> home;
        Folders folders;
    } cases[] = {
        {std::nullopt, "/home/ann", usual},
        {"", "/home/ann", usual},
        {":", "/home/ann", usual},
        {"/a/vst", "/home/ann", {own, "/a/vst"}},
        {"/a/vst::/b/vst:/a/vst:", "/home/ann", {own, "/a/vst", "/b/vst"}},
        {own, "/home/ann", {own}},  // named, if only the program's own
        {std::nullopt, std::nullopt, homeless},
        {std::nullopt, "", homeless},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.vstPath.value_or("(unset)") + " " + k.home.value_or("(unset)"));
        std::optional<testkit::ScopedEnv> vstPath, home;
        if (k.vstPath) vstPath.emplace("VST_PATH", *k.vstPath);
        else vstPath.emplace("VST_PATH");
        if (k.home) home.emplace("HOME", *k.home);
        else home.emplace("HOME");
        EXPECT_EQ(plat::PluginSearchFolders(own), k.folders);
    }
}
