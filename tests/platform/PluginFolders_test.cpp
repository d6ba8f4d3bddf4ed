// Where plug-in libraries are looked for: the program's own folder, then the
// folders VST_PATH names, or else the user's and the system's.
#include <gtest/gtest.h>

#include <optional>

#include "platform/plugin/PluginFolders.h"
#include "tests/ScopedEnv.h"

TEST(PluginFolders, TheProgramsFolderThenVstPathOrTheUsual) {
    using Folders = std::vector<std::string>;
    const std::string own = "/opt/sw/VSTplugins";
    const Folders usual = {own, "/home/ann/.vst", "/usr/local/lib/vst", "/usr/lib/vst"};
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
        {std::nullopt, std::nullopt, {own, "/usr/local/lib/vst", "/usr/lib/vst"}},
        {std::nullopt, "", {own, "/usr/local/lib/vst", "/usr/lib/vst"}},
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
