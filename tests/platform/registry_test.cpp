/*
 * Exercises a settings store that keeps registry-style keys as folders on disk, each with its
 * values in a file named .values. Tests write through one SettingsStore and often read through a
 * second one on the same folder, which shows that the data really reached the disk. Later tests
 * damage the file, take away write permission, kill a process after a batch, or put something
 * other than a regular file in its place. They all work inside a temporary folder, apart from the
 * look at the default location, which changes an environment variable and puts it back.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/registry/Registry.h"
#include "tests/SpecialFiles.h"
#include "tests/TempDir.h"

using namespace plat;
namespace fs = std::filesystem;

namespace {

// Members are initialised in declaration order, so tmp_ has to stay above dir_, which is built
// from its path. GoogleTest makes a new fixture for each test, so no test sees another's keys.
class Registry : public ::testing::Test {
protected:
    testkit::TempDir tmp_;
    fs::path dir_ = tmp_.path();
};

const char* const kWave = "\\Software\\Hollowmere\\Sablewire\\0.8\\WaveStream";

}  // namespace

TEST_F(Registry, TypedValuesRoundTripAndMissingOrMistypedGiveTheDefault) {
    SettingsStore s(dir_);
    EXPECT_FALSE(s.KeyExists(RegRoot::CurrentUser, kWave));
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, kWave, "InDevice0", 7), 7) << "no key";

    ASSERT_TRUE(s.WriteInteger(RegRoot::CurrentUser, kWave, "InDevice0", -3));
    ASSERT_TRUE(s.WriteBool(RegRoot::CurrentUser, kWave, "Overdrive", true));
    // The values file separates fields with tabs and entries with line ends, so a string holding
    // both must be stored in a form that does not split its entry. The last two bytes are one
    // UTF-8 character and have to come back unchanged.
    ASSERT_TRUE(s.WriteString(RegRoot::CurrentUser, kWave, "Path", "C:\\a\tb\nc \"q\" = \xc3\xa9"));
    ASSERT_TRUE(s.WriteBinary(RegRoot::CurrentUser, kWave, "Blob", {0, 1, 0xfe, 0xff}));
    ASSERT_TRUE(s.WriteInteger(RegRoot::CurrentUser, kWave, "InDevice0", 2)) << "overwrite";

    EXPECT_TRUE(s.KeyExists(RegRoot::CurrentUser, kWave));
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, kWave, "InDevice0", 7), 2);
    EXPECT_TRUE(s.ReadBool(RegRoot::CurrentUser, kWave, "Overdrive"));
    EXPECT_EQ(s.ReadString(RegRoot::CurrentUser, kWave, "Path"), "C:\\a\tb\nc \"q\" = \xc3\xa9");
    EXPECT_EQ(s.ReadBinary(RegRoot::CurrentUser, kWave, "Blob"), (std::vector<std::uint8_t>{0, 1, 0xfe, 0xff}));
    // Names come back in the order they were first written. InDevice0 was written again after Blob
    // and still stands first, so an overwrite keeps its place.
    EXPECT_EQ(s.ValueNames(RegRoot::CurrentUser, kWave),
              (std::vector<std::string>{"InDevice0", "Overdrive", "Path", "Blob"}));

    // A value of another type counts as missing: the caller's default comes back, with no
    // conversion in either direction.
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, kWave, "Path", 9), 9) << "a string is no integer";
    EXPECT_EQ(s.ReadString(RegRoot::CurrentUser, kWave, "InDevice0", "d"), "d");
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, kWave, "Nothing", 4), 4);
    EXPECT_EQ(s.ValueType(RegRoot::CurrentUser, kWave, "Blob"), RegType::Binary);
    EXPECT_FALSE(s.ValueExists(RegRoot::CurrentUser, kWave, "inDevice0")) << "names are exact";

    EXPECT_TRUE(s.DeleteValue(RegRoot::CurrentUser, kWave, "Path"));
    EXPECT_FALSE(s.ValueExists(RegRoot::CurrentUser, kWave, "Path"));
    // The second delete finds nothing and says so, which lets a caller tell a removal from a
    // no-op.
    EXPECT_FALSE(s.DeleteValue(RegRoot::CurrentUser, kWave, "Path"));

    // A second store on the same folder sees it all: it is on disk.
    SettingsStore again(dir_);
    EXPECT_EQ(again.ReadInteger(RegRoot::CurrentUser, kWave, "InDevice0"), 2);
}

TEST_F(Registry, KeysAreFoldersUnderTheVersionPathAndOddNamesStayInside) {
    SettingsStore s(dir_);
    EXPECT_TRUE(s.WriteInteger(RegRoot::CurrentUser, kWave, "OutDevice0", 1));
    EXPECT_TRUE(fs::is_directory(dir_ / "Software/Hollowmere/Sablewire/0.8/WaveStream"));

    // A key with no values is meaningful.
    const char* help = "Software\\Hollowmere\\Sablewire\\0.8\\Don't Request Initial Help";
    EXPECT_TRUE(s.CreateKey(RegRoot::CurrentUser, help));
    // The key was created without a leading backslash and is found with one, so both spellings
    // name the same key.
    EXPECT_TRUE(s.KeyExists(RegRoot::CurrentUser, std::string("\\") + help));

    // Each name would cause trouble if used directly as a folder name: ".." is the parent,
    // ".values" is the name of the values file, and "a/b" would become two levels. The name has to
    // survive the trip to disk and back exactly.
    for (const char* odd : {"..", ".values", "a/b", "50%", "Main Window"}) {
        std::string key = std::string("\\Software\\Hollowmere\\Sablewire\\0.8\\Toolbars\\") + odd;
        ASSERT_TRUE(s.WriteString(RegRoot::CurrentUser, key, "Dock", odd)) << odd;
        EXPECT_EQ(s.ReadString(RegRoot::CurrentUser, key, "Dock"), odd);
    }
    // The order is by the bytes of the original names, not by time of writing: '.' (0x2e), '5'
    // (0x35), 'M' (0x4d), 'a' (0x61). So "Main Window", written last, comes before "a/b".
    EXPECT_EQ(s.SubKeyNames(RegRoot::CurrentUser, "\\Software\\Hollowmere\\Sablewire\\0.8\\Toolbars"),
              (std::vector<std::string>{"..", ".values", "50%", "Main Window", "a/b"}));
    EXPECT_FALSE(fs::exists(dir_ / "Software/Hollowmere/Sablewire/b")) << "no escape from the key";

    // The other root is kept apart.
    EXPECT_TRUE(s.WriteString(RegRoot::ClassesRoot, "\\.swh", "", "Sablewire.Document"));
    // An empty value name is valid and holds data like any other.
    EXPECT_EQ(s.ReadString(RegRoot::ClassesRoot, "\\.swh", ""), "Sablewire.Document");
    EXPECT_FALSE(s.KeyExists(RegRoot::CurrentUser, "\\.swh"));

    // Deleting a key takes its subkeys along but leaves its sibling WaveStream alone.
    EXPECT_TRUE(s.DeleteKey(RegRoot::CurrentUser, "\\Software\\Hollowmere\\Sablewire\\0.8\\Toolbars"));
    EXPECT_FALSE(s.KeyExists(RegRoot::CurrentUser, "\\Software\\Hollowmere\\Sablewire\\0.8\\Toolbars\\Main Window"));
    EXPECT_TRUE(s.KeyExists(RegRoot::CurrentUser, kWave));
}

TEST_F(Registry, WritesReplaceTheFileWholeAndDamageCostsOnlyTheDamagedLine) {
    SettingsStore s(dir_);
    ASSERT_TRUE(s.WriteInteger(RegRoot::CurrentUser, kWave, "A", 1));
    ASSERT_TRUE(s.WriteInteger(RegRoot::CurrentUser, kWave, "B", 2));
    fs::path key = dir_ / "Software/Hollowmere/Sablewire/0.8/WaveStream";
    // The key has no subkeys and directory_iterator leaves out the dot entries, so the one file
    // counted is .values itself.
    int files = 0;
    for (auto& e : fs::directory_iterator(key)) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1) << "no temporary file left behind";

    {
        // Appends three lines behind the store's back: an integer whose text is no number, a line
        // without fields, and a good entry ending in a carriage return and line feed. D must still
        // read as 4, so the extra carriage return may not spoil the number.
        std::ofstream f(key / ".values", std::ios::app);
        f << "i\tC\tnot-a-number\ngarbage\r\ni\tD\t4\r\n";
    }
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, kWave, "B"), 2);
    // The default is -1 so that a damaged entry cannot be mistaken for one that parsed as 0.
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, kWave, "C", -1), -1);
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, kWave, "D"), 4);
    EXPECT_EQ(s.ValueNames(RegRoot::CurrentUser, kWave), (std::vector<std::string>{"A", "B", "D"}));

    // Rewriting the key keeps the damaged lines as they were: the file never
    // holds less than before.
    ASSERT_TRUE(s.WriteInteger(RegRoot::CurrentUser, kWave, "E", 5));
    ASSERT_TRUE(s.DeleteValue(RegRoot::CurrentUser, kWave, "B"));
    {
        // The write of E and the delete of B each had to rewrite the file, so the text read here
        // has been through both paths. "garbage" went in with a carriage return and is searched
        // for with a bare line feed: the words of a damaged line are kept, its line ending is
        // normalised.
        std::ifstream f(key / ".values");
        std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("i\tC\tnot-a-number\n"), std::string::npos) << text;
        EXPECT_NE(text.find("garbage\n"), std::string::npos) << text;
    }
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, kWave, "C", -1), -1);
    EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, kWave, "E"), 5);

    // A folder that cannot be written reports it and loses nothing.
    fs::permissions(key, fs::perms::owner_read | fs::perms::owner_exec);
    // Without write permission on the folder no file can be created or renamed in it. The result
    // is kept and judged later because root is not held back by permissions, and the folder is
    // opened up again first so that the checks and the cleanup can work in it.
    bool wrote = s.WriteInteger(RegRoot::CurrentUser, kWave, "A", 99);
    fs::permissions(key, fs::perms::owner_all);
    if (!wrote) {
        EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, kWave, "A"), 1);
    }
    // (root may write anyway; then the value is simply the new one)
}

TEST_F(Registry, DefaultFolderFollowsXdgAndTestsCanRedirectTheStore) {
    const char* old = getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer getenv returned. From here on
    // old just tells whether the variable was set at all.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/some/where", 1);
    EXPECT_EQ(SettingsStore::DefaultFolder(), fs::path("/some/where/sablewire"));
    // A relative path does not count: the folder falls back to one under .config, which the last
    // two path parts show without knowing the home directory.
    setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    EXPECT_EQ(SettingsStore::DefaultFolder().filename(), "sablewire");
    EXPECT_EQ(SettingsStore::DefaultFolder().parent_path().filename(), ".config");
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");

    {
        ScopedSettingsFolder use(dir_);
        EXPECT_EQ(Settings().Folder(), dir_);
        Settings().WriteInteger(RegRoot::CurrentUser, kWave, "X", 5);
    }
    // The end of the scope puts the earlier folder back, while the value written during it stays
    // in dir_ and can be read from there.
    EXPECT_NE(Settings().Folder(), dir_);
    EXPECT_EQ(SettingsStore(dir_).ReadInteger(RegRoot::CurrentUser, kWave, "X"), 5);
}

// A batch keeps its writes (reads see them) and its end writes them; they are
// on disk then, so a program killed right after loses none of them.
TEST_F(Registry, ABatchWritesAtItsEndAndAKillAfterItLosesNothing) {
    const fs::path values = dir_ / "Software/Hollowmere/Sablewire/0.8/WaveStream/.values";
    {
        SettingsStore s(dir_);
        {
            SettingsBatch outer(s);
            {
                // Batches nest, and the end of the inner one must not write. The check for the
                // file further down, still inside the outer batch, would fail if it did.
                SettingsBatch inner(s);
                ASSERT_TRUE(s.WriteInteger(RegRoot::CurrentUser, kWave, "InDevice0", 3));
            }
            ASSERT_TRUE(s.WriteString(RegRoot::CurrentUser, kWave, "Name", "x"));
            EXPECT_TRUE(s.DeleteValue(RegRoot::CurrentUser, kWave, "Name"));
            EXPECT_EQ(s.ReadInteger(RegRoot::CurrentUser, kWave, "InDevice0"), 3) << "read while it waits";
            EXPECT_TRUE(s.KeyExists(RegRoot::CurrentUser, kWave));
            EXPECT_FALSE(fs::exists(values)) << "nothing written before the outer batch ends";
        }
        EXPECT_TRUE(fs::exists(values));
        // Name was written and deleted within the batch, so it never shows up on disk.
        EXPECT_EQ(SettingsStore(dir_).ValueNames(RegRoot::CurrentUser, kWave), std::vector<std::string>{"InDevice0"});
        // A key deleted in a batch takes what waited for it along.
        SettingsBatch batch(s);
        s.WriteInteger(RegRoot::CurrentUser, std::string(kWave) + "\\Sub", "A", 1);
        EXPECT_TRUE(s.DeleteKey(RegRoot::CurrentUser, kWave));
    }
    EXPECT_FALSE(fs::exists(values.parent_path())) << "nothing came back at the flush";

    // The child writes a batch and then kills itself with a signal that cannot be caught. No
    // destructor or exit handler runs after it, so whatever the parent finds was written when the
    // batch ended. It also means the child never removes the temporary folder it shares with the
    // parent.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        SettingsStore s(dir_);
        {
            SettingsBatch batch(s);
            for (int i = 0; i < 8; ++i) s.WriteInteger(RegRoot::CurrentUser, kWave, "OutDevice" + std::to_string(i), i);
        }
        raise(SIGKILL);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // Proves that the child died by a signal and did not leave by a normal exit, which could have
    // flushed more.
    ASSERT_TRUE(WIFSIGNALED(status));
    SettingsStore after(dir_);
    // The default -1 lies outside the written range 0 to 7, so each lost value would show.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(after.ReadInteger(RegRoot::CurrentUser, kWave, "OutDevice" + std::to_string(i), -1), i);
}

// A key's values file that is no file (a pipe nobody writes to, a device, a socket, a folder)
// holds no values: reading it neither waits nor runs on for ever, and a write makes it a file
// again, leaving what it named alone.
TEST_F(Registry, AValuesFileThatIsNoFileHoldsNothingAndNothingWaits) {
    testkit::SpecialFiles special(tmp_);
    const fs::path values = dir_ / "Software/Hollowmere/Sablewire/0.8/WaveStream/.values";
    for (const auto& s : special.All()) {
        SCOPED_TRACE(s.what);
        // Every round starts with an empty key folder. remove_all deletes a symbolic link without
        // following it, so the link from the round before goes and its target stays.
        fs::remove_all(values.parent_path());
        fs::create_directories(values.parent_path());
        fs::create_symlink(s.path, values);
        SettingsStore store(dir_);
        // The starting values are all wrong on purpose: 0 is not the expected 7, the list is not
        // empty and written is false. If the calls did not run to the end, the checks below would
        // notice.
        long got = 0;
        std::vector<std::string> names{"x"};
        bool written = false;
        EXPECT_TRUE(special.ReturnsWithoutWaiting([&] {
            got = store.ReadInteger(RegRoot::CurrentUser, kWave, "InDevice0", 7);
            names = store.ValueNames(RegRoot::CurrentUser, kWave);
            written = store.WriteInteger(RegRoot::CurrentUser, kWave, "InDevice0", 3);
        }));
        EXPECT_EQ(got, 7);
        EXPECT_TRUE(names.empty());
        ASSERT_TRUE(written);
        EXPECT_EQ(SettingsStore(dir_).ReadInteger(RegRoot::CurrentUser, kWave, "InDevice0", 7), 3);
    }
    // The link pointed at the special file, so a write that followed it would have changed the
    // target. The store has to replace the link itself.
    EXPECT_TRUE(special.Untouched());
}
