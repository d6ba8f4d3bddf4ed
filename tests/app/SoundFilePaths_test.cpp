/*
 * Checks a store that shortens sound file paths against an ordered list of folders and finds the
 * files again from the short names. The listed folders are tried in order and the program folder
 * after them, both when shortening and when resolving. The folder list is saved as numbered values
 * in the settings, and the last used folders for documents, sound files and exports are remembered
 * with fallbacks. The fixture gives each test its own directory tree, settings and store. One test
 * also replaces the list while another thread resolves names.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/SettingsKeys.h"
#include "app/SoundFilePaths.h"
#include "platform/registry/Registry.h"
#include "tests/ScopedEnv.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;
using plat::RegRoot;

namespace {

// Makes the parent folders too. The stream is a temporary that closes at the end of the statement,
// so the file is complete when the caller goes on.
void Touch(const fs::path& p) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << "x";
}

// The order of the members matters: settings_ and prog_ are built from tmp_, and store_ from
// prog_. The program folder isn't created here, so it exists only in a test that puts a file
// there.
class SoundFilePathsTest : public ::testing::Test {
protected:
    testkit::TempDir tmp_;
    plat::ScopedSettingsFolder settings_{tmp_.path() / "config"};
    std::string prog_ = tmp_.str() + "/prog/";
    SoundFilePathStore store_{prog_};
    const std::string key_ = sw::SettingsKey("SFPaths");
};

}  // namespace

// No file is created here, so the names alone decide. With a listed before its subfolder b,
// a/b/kick.wav becomes "b/kick.wav", though b would give the shorter "kick.wav". A folder matches
// only up to a '/', otherwise "Soundsx.wav" would be cut to "x.wav".
TEST_F(SoundFilePathsTest, StoredNameIsRelativeToTheFirstFolderThatHoldsIt) {
    const std::string a = tmp_.str() + "/a/", b = tmp_.str() + "/a/b/";
    store_.SetFolders({a, b, tmp_.str() + "/Sounds"});
    struct Case {
        std::string path, stored;
    } cases[] = {
        {b + "kick.wav", "b/kick.wav"},  // the first listed folder decides, not the longest
        {tmp_.str() + "/Sounds/x.wav", "x.wav"},  // a folder stored without '/' still works
        {tmp_.str() + "/sounds/x.wav", tmp_.str() + "/sounds/x.wav"},  // case-sensitive
        {tmp_.str() + "/Soundsx.wav", tmp_.str() + "/Soundsx.wav"},  // no half names
        {a, a},  // the folder itself is no file under it
        {prog_ + "loops/l.wav", "loops/l.wav"},  // the program folder comes last
        {"/elsewhere/z.wav", "/elsewhere/z.wav"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(store_.MakeRelative(c.path), c.stored) << c.path;
}

TEST_F(SoundFilePathsTest, StoredNameIsFoundAgainAfterItsFolderMoves) {
    const fs::path oldDir = tmp_.path() / "old", newDir = tmp_.path() / "new";
    Touch(oldDir / "kit/snare.wav");
    store_.SetFolders({oldDir.string()});
    const std::string stored = store_.MakeRelative((oldDir / "kit/snare.wav").string());
    EXPECT_EQ(stored, "kit/snare.wav");

    fs::rename(oldDir, newDir);
    // The store still lists the old folder, where the file no longer is.
    EXPECT_FALSE(store_.Exists(stored));
    EXPECT_EQ(store_.Resolve(stored), stored) << "not found: the name itself";
    // The first folder doesn't exist. The search must pass over it and go on to the second.
    store_.SetFolders({(tmp_.path() / "missing").string(), newDir.string()});
    EXPECT_EQ(store_.Resolve(stored), (newDir / "kit/snare.wav").string());
    EXPECT_TRUE(store_.Exists(stored));

    // This file is in none of the listed folders, so only the program folder can supply it.
    Touch(prog_ + "demo.wav");
    EXPECT_EQ(store_.Resolve("demo.wav"), prog_ + "demo.wav") << "program folder last";
    fs::create_directories(newDir / "adir");
    EXPECT_FALSE(store_.Exists("adir")) << "a folder is no sound file";
    EXPECT_EQ(store_.Resolve(""), "");
    EXPECT_FALSE(store_.Exists(""));
}

TEST_F(SoundFilePathsTest, AbsoluteNamesAreNeverLookedUpUnderAFolder) {
    // "/snd/" + "/x/a.wav" is a valid path to another file.
    const fs::path snd = tmp_.path() / "snd";
    // A decoy: the system treats the doubled '/' as one, so joining snd and the absolute name
    // would reach this file.
    Touch(snd.string() + "/" + tmp_.str() + "/a.wav");
    store_.SetFolders({snd.string()});
    const std::string abs = tmp_.str() + "/a.wav";
    EXPECT_EQ(store_.Resolve(abs), abs);
    EXPECT_FALSE(store_.Exists(abs));
    // With the real file in place the same name is found, so the failure above came from its
    // absence and not from its form.
    Touch(abs);
    EXPECT_TRUE(store_.Exists(abs));
}

TEST_F(SoundFilePathsTest, FoldersLoadUpToTheFirstGapAndSaveDropsStaleValues) {
    auto& s = plat::Settings();
    s.WriteString(RegRoot::CurrentUser, key_, "Path_0", "/snd/");
    s.WriteString(RegRoot::CurrentUser, key_, "Path_1", "/loops");
    s.WriteString(RegRoot::CurrentUser, key_, "Path_3", "/after/the/gap/");
    // Path_2 is missing, so loading stops there and Path_3 is not seen. "/loops" gains its closing
    // '/' on the way in.
    store_.Load();
    EXPECT_EQ(store_.Folders(), (std::vector<std::string>{"/snd/", "/loops/"}));

    s.WriteInteger(RegRoot::CurrentUser, key_, "Path_1", 5);  // mistyped: ends the list
    store_.Load();
    EXPECT_EQ(store_.Folders(), (std::vector<std::string>{"/snd/"}));

    store_.SetFolders({"/one/"});
    // Writes Path_0, then deletes from Path_1 up to the first missing number. Path_1 goes although
    // it holds an integer, and the gap at Path_2 protects Path_3.
    store_.Save();
    EXPECT_EQ(s.ReadString(RegRoot::CurrentUser, key_, "Path_0"), "/one/");
    EXPECT_FALSE(s.ValueExists(RegRoot::CurrentUser, key_, "Path_1"));
    EXPECT_TRUE(s.ValueExists(RegRoot::CurrentUser, key_, "Path_3")) << "only the run after the list";

    SoundFilePathStore again(prog_);
    // The leftover Path_3 does no harm, since the missing Path_1 ends the list after one folder.
    again.Load();
    EXPECT_EQ(again.Folders(), (std::vector<std::string>{"/one/"}));
}

// Every folder starts in the user's documents, never in the program's folder;
// sound files and exports follow the document folder until they have their own.
TEST_F(SoundFilePathsTest, LastFoldersFallBackInTheirOrder) {
    fs::create_directories(tmp_.path() / "home" / "Docs");
    testkit::ScopedEnv home("HOME", tmp_.str() + "/home");
    testkit::ScopedEnv config("XDG_CONFIG_HOME", tmp_.str() + "/home/.config");  // no user-dirs.dirs
    testkit::ScopedEnv documents("XDG_DOCUMENTS_DIR", tmp_.str() + "/home/Docs");
    EXPECT_EQ(store_.GetLastDocumentDir(), tmp_.str() + "/home/Docs");
    EXPECT_EQ(store_.GetLastSoundFileDir(), tmp_.str() + "/home/Docs");
    EXPECT_EQ(store_.GetLastExportDir(), tmp_.str() + "/home/Docs");
    {
        // The getters have already answered with Docs. They must answer anew here, so a fallback
        // is worked out at each call and not remembered.
        testkit::ScopedEnv noDocuments("XDG_DOCUMENTS_DIR", tmp_.str() + "/home/missing");
        EXPECT_EQ(store_.GetLastDocumentDir(), tmp_.str() + "/home") << "no documents folder: the home folder";
        EXPECT_EQ(store_.GetLastSoundFileDir(), tmp_.str() + "/home");
        EXPECT_EQ(store_.GetLastExportDir(), tmp_.str() + "/home");
    }
    // The setters take the path of a file and keep its folder. The folder isn't created here, so
    // it need not exist.
    store_.SetLastDocumentDir("/home/u/songs/a.swh");
    EXPECT_EQ(store_.GetLastSoundFileDir(), "/home/u/songs");
    EXPECT_EQ(store_.GetLastExportDir(), "/home/u/songs");
    store_.SetLastSoundFileDir("/samples/k.wav");
    store_.SetLastExportDir("/out/mix.wav");
    EXPECT_EQ(store_.GetLastDocumentDir(), "/home/u/songs");
    EXPECT_EQ(store_.GetLastSoundFileDir(), "/samples");
    EXPECT_EQ(store_.GetLastExportDir(), "/out");
    // An empty path clears the stored folder, and the document folder applies again.
    store_.SetLastSoundFileDir("");
    EXPECT_EQ(store_.GetLastSoundFileDir(), "/home/u/songs");

    // The result has no closing '/' except for the root itself. A name without any '/' has no
    // folder and gives an empty string.
    EXPECT_EQ(ExtractDirectory("/a/b/c.wav"), "/a/b");
    EXPECT_EQ(ExtractDirectory("/c.wav"), "/");
    EXPECT_EQ(ExtractDirectory("c.wav"), "");
    EXPECT_EQ(ExtractDirectory(""), "");
}

// The list switches between empty and two folders. A lookup may see either one, so it gives the
// bare name or the full path; any other result would mean it saw a list half replaced.
TEST_F(SoundFilePathsTest, AWorkerResolvesWhileTheFolderListIsReplaced) {
    const fs::path dir = tmp_.path() / "d";
    Touch(dir / "s.wav");
    std::atomic<bool> stop{false};
    std::atomic<int> bad{0};
    std::thread worker([&] {
        while (!stop) {
            std::string r = store_.Resolve("s.wav");
            // Failures are counted here and checked once, after the thread has ended.
            if (r != "s.wav" && r != (dir / "s.wav").string()) ++bad;
        }
    });
    for (int i = 0; i < 2000; ++i)
        store_.SetFolders(i % 2 ? std::vector<std::string>{dir.string(), "/a/long/folder/name/"}
                                : std::vector<std::string>{});
    // Must come before join, as the worker loops until it sees the flag.
    stop = true;
    worker.join();
    EXPECT_EQ(bad, 0);
}

TEST(ExecutableFolderTest, IsTheTestProgramsFolder) {
    // On Linux this link points to the running program, which gives an answer independent of the
    // function under test. The closing '/' is part of the result.
    EXPECT_EQ(ExecutableFolder(), fs::read_symlink("/proc/self/exe").parent_path().string() + "/");
    // The shared store uses the real program folder, unlike the fixture's store, which is given a
    // made-up one.
    EXPECT_EQ(SoundFilePaths().ProgramFolder(), ExecutableFolder());
}
