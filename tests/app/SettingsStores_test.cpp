#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/CommandLine.h"
#include "app/FileTypeRegistration.h"
#include "app/KWReloadManager.h"
#include "app/SettingsKeys.h"
#include "platform/registry/Registry.h"
#include "platform/seams/messages.h"
#include "tests/SpecialFiles.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;
using plat::RegRoot;

namespace {

// Reads in binary so that the bytes compare exactly. A file that can't be opened gives an empty
// string, so a missing file shows up as a failed search in the caller.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

// The table pins the parser's rules. Switches match in either case, paths don't. Parsing stops at
// the first bad argument but keeps what came before: "/startdacs" then "/FOO" leaves audio on,
// while "/FOO" then "/STARTDACS" leaves it off. A second path counts as bad, and the first one
// stays.
TEST(CommandLineTest, SwitchesPathsAndBadArguments) {
    const std::string cwd = fs::current_path().string();
    // A document at the root of the file system is written like a switch; the
    // parser asks this stand-in which such names are files.
    const auto isFile = [](const std::string& path) { return path == "/song.swh"; };
    struct Case {
        std::vector<std::string> args;
        std::string path;
        bool audio, input, clock;
        std::string message;  // empty: none
    } cases[] = {
        {{}, "", false, false, false, ""},
        {{"/startdacs", "/startclock", "/home/u/song.swh"}, "/home/u/song.swh", true, false, true, ""},
        {{"/STARTCLOCK", "/home/u/song.swh"}, "/home/u/song.swh", false, false, false, ""},  // no audio: no flags
        {{"/StartDacs", "/STARTADCS"}, "", true, true, false, ""},
        {{"/FOO", "/STARTDACS"}, "", false, false, false, "Bad command line parameter number 1: \"/FOO\""},
        {{"/x/a.swh", "/x/b.swh"}, "/x/a.swh", false, false, false,
         "Bad command line parameter number 2: \"/x/b.swh\""},
        {{"/a.swh"}, "", false, false, false, "Bad command line parameter number 1: \"/a.swh\""},  // no such file
        {{"/song.swh", "/startdacs"}, "/song.swh", true, false, false, ""},
        {{"/SONG.SWH"}, "", false, false, false, "Bad command line parameter number 1: \"/SONG.SWH\""},
        {{"/startdacs", "/FOO"}, "", true, false, false, "Bad command line parameter number 2: \"/FOO\""},
        {{"/STARTDACS", "/x", "/STARTCLOCK"}, "", true, false, false, "Bad command line parameter number 2: \"/x\""},
        {{"/"}, "", false, false, false, "Bad command line parameter number 1: \"/\""},
        {{"songs/../a.swh"}, cwd + "/a.swh", false, false, false, ""},  // relative paths become absolute
    };
    for (const auto& c : cases) {
        // A new recorder for each case, so the count of messages below belongs to this case alone.
        plat::ScriptedMessages messages;
        plat::ScopedMessages use(messages);
        SWCommandLineOptions o;
        o.startAudio = true;  // cleared first
        ParseCommandLine(c.args, o, isFile);
        std::string label = c.args.empty() ? "(none)" : c.args[0];
        EXPECT_EQ(o.documentPath, c.path) << label;
        EXPECT_EQ(o.startAudio, c.audio) << label;
        EXPECT_EQ(o.startInput, c.input) << label;
        EXPECT_EQ(o.startClock, c.clock) << label;
        auto shown = messages.shown();
        if (c.message.empty()) {
            EXPECT_TRUE(shown.empty()) << label;
        } else {
            // ASSERT rather than EXPECT, since shown[0] must not be read when nothing was shown.
            ASSERT_EQ(shown.size(), 1u) << label;
            EXPECT_EQ(shown[0].caption, "Sablewire Command Line Error");
            EXPECT_EQ(shown[0].text, c.message);
            EXPECT_EQ(shown[0].buttons, plat::MsgButtons::Ok);
        }
    }
}

TEST(CommandLineTest, OnTheFileSystemANameLikeASwitchMustBeAFile) {
    // The root folder is there on every machine and is never a file.
    for (const std::string arg : {"/", "/."}) {
        plat::ScriptedMessages messages;
        plat::ScopedMessages use(messages);
        SWCommandLineOptions o;
        // Without a third argument the parser does its own file check. Both names exist as a
        // folder, so a check for mere existence would wrongly take them as documents.
        ParseCommandLine({arg}, o);
        EXPECT_EQ(o.documentPath, "") << arg;
        ASSERT_EQ(messages.shown().size(), 1u) << arg;
        EXPECT_EQ(messages.shown()[0].text, "Bad command line parameter number 1: \"" + arg + "\"");
    }
}

class ReloadManagerTest : public ::testing::Test {
protected:
    // Declared before settings_, so it is destroyed after it: the settings folder is released
    // before the directory under it goes.
    testkit::TempDir tmp_;
    plat::ScopedSettingsFolder settings_{tmp_.path()};
    const std::string key_ = sw::SettingsKey("Closed Files");
};

// Values are read by number from File_0 to File_9. The missing numbers and the integer in File_3
// are passed over without ending the list, so three paths load in their stored order.
TEST_F(ReloadManagerTest, LoadsSkippingGapsKeepsTenMostRecentFirstAndWritesBack) {
    auto& s = plat::Settings();
    s.WriteString(RegRoot::CurrentUser, key_, "File_0", "/a.swh");
    s.WriteString(RegRoot::CurrentUser, key_, "File_2", "/c.swh");
    s.WriteInteger(RegRoot::CurrentUser, key_, "File_3", 7);  // not a path
    s.WriteString(RegRoot::CurrentUser, key_, "File_9", "/j.swh");
    {
        // The inner block ends the manager's life before the store is read again.
        KWReloadManager r(key_);
        EXPECT_EQ(r.Entries(), (std::vector<std::string>{"/a.swh", "/c.swh", "/j.swh"}));
        // From a, c, j this gives c, a, j; adding "/A.swh" then gives A, c, a, j. The empty name
        // changes nothing.
        r.Add("/c.swh");  // moves to the top
        r.Add("/A.swh");  // another file: case counts
        r.Add("");
        EXPECT_EQ(r.Entries(), (std::vector<std::string>{"/A.swh", "/c.swh", "/a.swh", "/j.swh"}));
        EXPECT_EQ(r.Entry(1), "/c.swh");
        // Index 4 is one past the last of four entries. An index out of range on either side gives
        // an empty string.
        EXPECT_EQ(r.Entry(4), "");
        EXPECT_EQ(r.Entry(-1), "");
    }
    EXPECT_EQ(s.ReadString(RegRoot::CurrentUser, key_, "File_0"), "/A.swh");
    EXPECT_EQ(s.ReadString(RegRoot::CurrentUser, key_, "File_3"), "/j.swh");
    // Four entries fill File_0 to File_3 without gaps, so the old File_9 must be removed or
    // "/j.swh" would load twice.
    EXPECT_FALSE(s.ValueExists(RegRoot::CurrentUser, key_, "File_4"));
    EXPECT_FALSE(s.ValueExists(RegRoot::CurrentUser, key_, "File_9"));

    KWReloadManager r(key_);
    // The manager starts with the four saved entries. Twelve more push those out along with n0 and
    // n1, which leaves n11 down to n2.
    for (int i = 0; i < 12; ++i) r.Add("/n" + std::to_string(i) + ".swh");
    EXPECT_EQ(r.Count(), 10);
    EXPECT_EQ(r.Entry(0), "/n11.swh");
    EXPECT_EQ(r.Entry(9), "/n2.swh");
}

TEST_F(ReloadManagerTest, TheReopenMenuHasOneItemPerEntryAndIsDisabledWhenEmpty) {
    KWReloadManager r(key_);
    TMenuItem menu(nullptr);
    menu.Add(new TMenuItem(nullptr));  // an old item goes
    int clicked = -1;
    // Each item carries its entry index in Tag. The handler hands that number back, and -1 means
    // that no click arrived.
    TNotifyEvent handler = [&](TObject* s) { clicked = static_cast<int>(static_cast<TMenuItem*>(s)->Tag); };
    r.BuildMenu(menu, handler);
    EXPECT_EQ(menu.Count(), 0);
    EXPECT_FALSE(menu.Enabled());
    // The last one added comes first, so "/a.swh" gets index 0 and "/b&b.swh" index 1.
    r.Add("/b&b.swh");
    r.Add("/a.swh");
    r.BuildMenu(menu, handler);
    ASSERT_EQ(menu.Count(), 2);
    EXPECT_TRUE(menu.Enabled());
    EXPECT_EQ(menu.Items(0)->Caption(), "&0 /a.swh");
    EXPECT_EQ(menu.Items(1)->Caption(), "&1 /b&&b.swh") << "a '&' of the path is shown as itself";
    // The path is fetched by index and not from the caption, where the '&' is doubled.
    menu.Items(1)->Click();
    EXPECT_EQ(clicked, 1);
    EXPECT_EQ(r.Entry(clicked), "/b&b.swh");
}

TEST(FileTypeRegistrationTest, WritesTheStoreValuesAMimeTypeAndAValidDesktopEntry) {
    testkit::TempDir tmp;
    plat::ScopedSettingsFolder settings(tmp.path() / "config");
    const fs::path data = tmp.path() / "data";
    // The space in the path makes quotes necessary in the Exec line checked below.
    const std::string exe = "/opt/Sable Wire/bin/sablewire";
    sw::RegisterFileTypeIn(data, exe, true);

    auto& s = plat::Settings();
    EXPECT_EQ(s.ReadString(RegRoot::ClassesRoot, ".swh", ""), "Sablewire.Document");
    EXPECT_EQ(s.ReadString(RegRoot::ClassesRoot, "Sablewire.Document", ""), "Sablewire Document");
    EXPECT_EQ(s.ReadString(RegRoot::ClassesRoot, "Sablewire.Document\\DefaultIcon", ""), exe + " ,1");
    EXPECT_EQ(s.ReadString(RegRoot::ClassesRoot, "Sablewire.Document\\Shell\\open\\Command", ""), exe + " %1");

    const fs::path entry = data / "applications" / "sablewire.desktop";
    // Kept to compare with the entry after each rewrite further down.
    const std::string text = ReadFile(entry);
    EXPECT_NE(text.find("Exec=\"/opt/Sable Wire/bin/sablewire\" %f\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MimeType=application/x-sablewire;\n"), std::string::npos);
    // The result is 0 only if the validator ran and accepted the entry, so the test needs
    // desktop-file-validate to be installed. The quotes keep the path one shell argument.
    EXPECT_EQ(std::system(("desktop-file-validate '" + entry.string() + "' >/dev/null 2>&1").c_str()), 0);
    const std::string mime = ReadFile(data / "mime" / "packages" / "sablewire.xml");
    EXPECT_NE(mime.find("<mime-type type=\"application/x-sablewire\">"), std::string::npos);
    EXPECT_NE(mime.find("<glob pattern=\"*.swh\"/>"), std::string::npos);
    EXPECT_NE(mime.find("<comment>Sablewire Document</comment>"), std::string::npos);
    // file_size throws if the icon is missing, which also fails the test.
    EXPECT_TRUE(fs::file_size(data / "icons" / "hicolor" / "32x32" / "apps" / "sablewire.png") > 0);
    // The desktop's MIME database now knows the extension.
    EXPECT_NE(ReadFile(data / "mime" / "globs2").find("application/x-sablewire:*.swh"), std::string::npos);

    // A second start with nothing changed writes nothing.
    const auto stamp = fs::last_write_time(entry);
    // Starts as true, so a call that leaves it alone fails the check below.
    bool changed = true;
    EXPECT_TRUE(plat::WriteDesktopFileType(sw::DocumentFileType(exe), data, changed));
    EXPECT_FALSE(changed);
    EXPECT_EQ(fs::last_write_time(entry), stamp);

    // Something that is no file where the entry was (a pipe nobody writes to, a device, a
    // socket, a folder) is not read: nothing waits, and the entry is written in its place.
    testkit::SpecialFiles special(tmp);
    // In this loop s is a special file and hides the settings store of the same name.
    for (const auto& s : special.All()) {
        SCOPED_TRACE(s.what);
        // create_symlink fails if the name is taken, and each round leaves a regular file there.
        // Removing a link would not touch its target.
        fs::remove(entry);
        fs::create_symlink(s.path, entry);
        bool written = false;
        EXPECT_TRUE(special.ReturnsWithoutWaiting(
            [&] { written = plat::WriteDesktopFileType(sw::DocumentFileType(exe), data, changed); }));
        EXPECT_TRUE(written);
        EXPECT_TRUE(changed);
        EXPECT_EQ(ReadFile(entry), text);
    }
    // A write that followed the link would land in the special file; this checks that none did.
    EXPECT_TRUE(special.Untouched());
}

// Two layers of escaping add up. Inside quotes '$' and '"' get a backslash, and the desktop
// entry's string format doubles that backslash, so "/a$b" is written with two before the '$'. A
// '%' is doubled because a single one starts a field code.
TEST(FileTypeRegistrationTest, ExecArgumentsAreQuotedWhereTheDesktopNeedsIt) {
    struct Case {
        const char* path;
        const char* exec;
    } cases[] = {
        {"/usr/bin/sablewire", "/usr/bin/sablewire"},
        {"/a b/sw", "\"/a b/sw\""},
        {"/a$b/s\"w", "\"/a\\\\$b/s\\\\\"w\""},
        {"/100%/sw", "\"/100%%/sw\""},
    };
    for (const auto& c : cases) EXPECT_EQ(plat::DesktopExecArgument(c.path), c.exec) << c.path;
}
