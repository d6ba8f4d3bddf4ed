// The user's documents folder: the environment's, the one user-dirs.dirs
// names, or the home folder; a folder that does not exist is passed over.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/shell/UserFolders.h"
#include "tests/ScopedEnv.h"
#include "tests/SpecialFiles.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;

TEST(UserFolders, DocumentsAreWhereTheUserSaysElseAtHome) {
    testkit::TempDir tmp;
    const fs::path home = tmp.path() / "home", config = tmp.path() / "config";
    // Papers and elsewhere exist but Gone is never made, so a case naming Gone tests the fall to
    // the next source: with the environment at Gone and the file at Papers, Papers is expected.
    fs::create_directories(home / "Papers");
    fs::create_directories(tmp.path() / "elsewhere");
    fs::create_directories(config);
    testkit::ScopedEnv useHome("HOME", home.string());
    testkit::ScopedEnv useConfig("XDG_CONFIG_HOME", config.string());
    struct Case {
        std::optional<fs::path> env;      // XDG_DOCUMENTS_DIR
        std::optional<std::string> line;  // in user-dirs.dirs
        fs::path expected;
    } cases[] = {
        {std::nullopt, std::nullopt, home},
        {std::nullopt, "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"", home / "Papers"},
        {std::nullopt, "  XDG_DOCUMENTS_DIR=\"" + (tmp.path() / "elsewhere").string() + "\"",
         tmp.path() / "elsewhere"},
        {std::nullopt, "XDG_DOCUMENTS_DIR=\"$HOME/Gone\"", home},
        {std::nullopt, "# XDG_DOCUMENTS_DIR=\"$HOME/Papers\"", home},
        {std::nullopt, "XDG_DOCUMENTS_DIR=\"Papers\"", home},  // not absolute
        {tmp.path() / "elsewhere", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"", tmp.path() / "elsewhere"},
        {home / "Gone", "XDG_DOCUMENTS_DIR=\"$HOME/Papers\"", home / "Papers"},
    };
    for (const Case& c : cases) {
        // Each case starts with no file, or one without a line would read what the case before it
        // left.
        fs::remove(config / "user-dirs.dirs");
        // An unrelated entry comes first, so the lookup must read past it. The temporary stream
        // closes at the end of the statement, so the text is on disk before the folder is asked
        // for.
        if (c.line)
            std::ofstream(config / "user-dirs.dirs") << "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n" << *c.line << "\n";
        std::optional<testkit::ScopedEnv> env;
        if (c.env) env.emplace("XDG_DOCUMENTS_DIR", c.env->string());
        else env.emplace("XDG_DOCUMENTS_DIR");
        EXPECT_EQ(plat::DocumentsFolder(), c.expected) << c.line.value_or("(no file)");
    }
    // In place of the file, things that are no file: the home folder, and nothing waits.
    testkit::SpecialFiles special(tmp);
    testkit::ScopedEnv noEnv("XDG_DOCUMENTS_DIR");
    for (const auto& s : special.All()) {
        SCOPED_TRACE(s.what);
        // This removes the link, not what it points to; create_symlink would throw if the name
        // were still taken.
        fs::remove(config / "user-dirs.dirs");
        fs::create_symlink(s.path, config / "user-dirs.dirs");
        // Starts empty, so a call that never assigns it cannot pass for home.
        fs::path got;
        EXPECT_TRUE(special.ReturnsWithoutWaiting([&] { got = plat::DocumentsFolder(); }));
        EXPECT_EQ(got, home);
    }
    EXPECT_EQ(plat::HomeFolder(), home);
    EXPECT_EQ(plat::UserConfigFolder(), config);
    // HOME still names the temporary home, so the fallback is the .config inside it.
    testkit::ScopedEnv relative("XDG_CONFIG_HOME", "config");
    EXPECT_EQ(plat::UserConfigFolder(), home / ".config") << "a relative one is not used";
}
