// A save keeps what a plain write keeps: the file's owner, group and permissions, and a
// symbolic link in the file's place; and it replaces nothing that is no regular file.
#include "core/document/SWSafeSave.h"

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/files/BinaryFile.h"
#include "tests/SpecialFiles.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;

namespace {

// A user and a group that need not exist: files can be given to them all the same.
constexpr uid_t kOtherUser = 65534;
constexpr gid_t kOtherGroup = 65534;

void Write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// The names in a folder, temporary files included.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> n;
    for (const auto& e : fs::directory_iterator(folder)) n.push_back(e.path().filename().string());
    std::sort(n.begin(), n.end());
    return n;
}

struct stat Stat(const std::string& path) {
    struct stat st {};
    EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
    return st;
}

bool IsLinkTo(const std::string& link, const std::string& target) {
    std::error_code ec;
    return fs::is_symlink(link, ec) && fs::read_symlink(link, ec).string() == target;
}

}  // namespace

// Save and Save As onto a symbolic link write where it points, as a plain write would, also
// when it points at nothing yet, through a chain of links, or by a relative name; the links
// stay. A chain without end is refused as the system refuses it.
TEST(SafeSave, ALinkIsWrittenThroughAndStays) {
    testkit::TempDir tmp;
    fs::create_directory(tmp.path() / "sub");
    Write(tmp.Path("sub/there.swh"), "old");
    fs::permissions(tmp.Path("sub/there.swh"), fs::perms(0640));
    const struct {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links;  // link, what it points at
        std::string saved;                                       // the file that gets the text
    } cases[] = {
        {"to a file", {{"a.swh", tmp.Path("sub/there.swh")}}, tmp.Path("sub/there.swh")},
        {"dangling", {{"b.swh", tmp.Path("sub/new.swh")}}, tmp.Path("sub/new.swh")},
        {"relative and dangling", {{"c.swh", "sub/rel.swh"}}, tmp.Path("sub/rel.swh")},
        {"up from a folder", {{"sub/d.swh", "../up.swh"}}, tmp.Path("up.swh")},
        {"a chain", {{"e.swh", "f.swh"}, {"f.swh", tmp.Path("sub/end.swh")}}, tmp.Path("sub/end.swh")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [link, target] : c.links) fs::create_symlink(target, tmp.path() / link);
        const std::string named = tmp.Path(c.links.front().first);
        std::string error;
        EXPECT_TRUE(SWSafeSave::MayReplace(named, error)) << error;
        ASSERT_TRUE(SWSafeSave::Save(named, std::string("new ") + c.name, error)) << error;
        for (const auto& [link, target] : c.links) EXPECT_TRUE(IsLinkTo(tmp.Path(link), target)) << link;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(c.saved)));
        EXPECT_EQ(testkit::FileBytes(c.saved), std::string("new ") + c.name);
    }
    EXPECT_EQ(Stat(tmp.Path("sub/there.swh")).st_mode & 07777, 0640u) << "its mode kept";

    // Two links that name each other.
    fs::create_symlink("loop2.swh", tmp.path() / "loop1.swh");
    fs::create_symlink("loop1.swh", tmp.path() / "loop2.swh");
    const std::vector<std::string> before = Names(tmp.path());
    std::string error;
    EXPECT_FALSE(SWSafeSave::MayReplace(tmp.Path("loop1.swh"), error));
    EXPECT_EQ(error, std::strerror(ELOOP));
    error.clear();
    EXPECT_FALSE(SWSafeSave::Save(tmp.Path("loop1.swh"), "x", error));
    EXPECT_EQ(error, std::strerror(ELOOP));
    EXPECT_EQ(Names(tmp.path()), before);
    EXPECT_TRUE(IsLinkTo(tmp.Path("loop1.swh"), "loop2.swh"));

    // A link into a folder that is not there: the plain write's error.
    fs::create_symlink(tmp.Path("gone/x.swh"), tmp.path() / "nowhere.swh");
    error.clear();
    EXPECT_FALSE(SWSafeSave::Save(tmp.Path("nowhere.swh"), "x", error));
    EXPECT_EQ(error, std::strerror(ENOENT));
    EXPECT_TRUE(fs::is_symlink(tmp.Path("nowhere.swh")));
}

// A pipe, a socket or a folder where the file would go is no file to replace: the save is
// refused at once with the reason a reader gives, and the thing stays, even through a link.
TEST(SafeSave, OnlyARegularFileIsReplaced) {
    testkit::TempDir tmp;
    testkit::SpecialFiles special(tmp);
    for (const auto& s : special.Made()) {
        for (bool throughLink : {false, true}) {
            SCOPED_TRACE(s.what + (throughLink ? " through a link" : ""));
            const std::string path = throughLink ? tmp.Path("link.swh") : s.path;
            if (throughLink) fs::create_symlink(s.path, path);
            const std::vector<std::string> before = Names(tmp.path());
            std::string error, saveError;
            bool may = true, saved = true;
            EXPECT_TRUE(special.ReturnsWithoutWaiting([&] {
                may = SWSafeSave::MayReplace(path, error);
                saved = SWSafeSave::Save(path, "text", saveError);
            }));
            EXPECT_FALSE(may);
            EXPECT_EQ(error, plat::kNotAFileReason);
            EXPECT_FALSE(saved);
            EXPECT_EQ(saveError, plat::kNotAFileReason);
            SWSafeSave::Temporary temp(path);
            EXPECT_FALSE(temp.IsOpen()) << "nor is one written through a temporary file";
            EXPECT_EQ(Names(tmp.path()), before) << "no temporary file is left";
            if (throughLink) fs::remove(path);
        }
    }
    EXPECT_TRUE(special.Untouched());
}

// Root saving another user's file leaves it that user's, with its group and mode: a 0600
// document stays 0600 and its owner can write it still.
TEST(SafeSave, RootsSaveKeepsTheOwnerGroupAndMode) {
    if (::geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    testkit::TempDir tmp;
    const struct {
        uid_t uid;
        gid_t gid;
        unsigned mode;
    } cases[] = {
        {kOtherUser, kOtherGroup, 0600},
        {kOtherUser, 0, 0640},
        {0, kOtherGroup, 0660},
        {kOtherUser, kOtherGroup, 04755},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.uid) + ":" + std::to_string(c.gid) + " " + std::to_string(c.mode));
        const std::string path = tmp.Path("theirs.swh");
        Write(path, "theirs");
        ASSERT_EQ(::chown(path.c_str(), c.uid, c.gid), 0);
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        std::string error;
        ASSERT_TRUE(SWSafeSave::Save(path, "saved by root", error)) << error;
        const struct stat st = Stat(path);
        EXPECT_EQ(st.st_uid, c.uid);
        EXPECT_EQ(st.st_gid, c.gid);
        EXPECT_EQ(st.st_mode & 07777, c.mode);
        EXPECT_EQ(testkit::FileBytes(path), "saved by root");
    }
    EXPECT_EQ(Names(tmp.path()), std::vector<std::string>{"theirs.swh"});
}

// A user who is not root may save a file of another user that they may write, but cannot give
// the new file back to its owner: the save goes ahead and the file becomes theirs, with its
// permissions. A file of their own keeps its group where they belong to it, else takes theirs.
TEST(SafeSave, AUserWhoMayWriteAnotherUsersFileSavesItAsTheirOwnKeepingWhatTheyMay) {
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's file and acting as another user need root";
    testkit::TempDir tmp;
    fs::permissions(tmp.path(), fs::perms(0711));
    const fs::path shared = tmp.path() / "shared";
    fs::create_directory(shared);
    fs::permissions(shared, fs::perms(0777));
    const std::string roots = (shared / "roots.swh").string();
    const std::string mine = (shared / "mine.swh").string();
    Write(roots, "root's");
    ASSERT_EQ(::chmod(roots.c_str(), 0666), 0);
    Write(mine, "mine");
    ASSERT_EQ(::chown(mine.c_str(), kOtherUser, 0), 0) << "the user's own file in root's group";
    ASSERT_EQ(::chmod(mine.c_str(), 0640), 0);

    // As the other user, in a child, which answers with the number of the first check that failed.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::alarm(20);
        if (::setgroups(0, nullptr) != 0 || ::setgid(kOtherGroup) != 0 || ::setuid(kOtherUser) != 0) ::_exit(10);
        std::string error;
        if (!SWSafeSave::MayReplace(roots, error)) ::_exit(1);
        if (!SWSafeSave::Save(roots, "taken", error)) ::_exit(2);
        if (!SWSafeSave::Save(mine, "saved", error)) ::_exit(3);
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: MayReplace, 2: Save of root's file, 3: Save of their own, 10: setuid";
    // The file was theirs to write: saved, with its permissions, theirs now since only root
    // could give it back.
    EXPECT_EQ(testkit::FileBytes(roots), "taken");
    struct stat st = Stat(roots);
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    EXPECT_EQ(testkit::FileBytes(mine), "saved");
    st = Stat(mine);
    EXPECT_EQ(st.st_uid, kOtherUser);
    EXPECT_EQ(st.st_gid, kOtherGroup) << "root's group is not theirs to give";
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(shared), (std::vector<std::string>{"mine.swh", "roots.swh"}));
}
