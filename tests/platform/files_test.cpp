#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/files/BinaryFile.h"
#include "platform/sync/AudioThread.h"
#include "tests/SpecialFiles.h"
#include "tests/TempDir.h"

using namespace plat;

namespace {

std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

}  // namespace

TEST(BinaryFile, CallsAreCountedByTheThreadTheyRunOn) {
    testkit::TempDir dir;
    const std::string path = dir.Path("f.bin");
    const FileCallCounts start = GetFileCallCounts();
    {
        BinaryFile f;
        ASSERT_TRUE(f.Open(path, BinaryFile::Mode::CreateReadWrite));
        EXPECT_TRUE(f.WriteU32(7));
    }
    const FileCallCounts elsewhere = GetFileCallCounts();
    EXPECT_EQ(elsewhere.onAudioThread, start.onAudioThread);
    EXPECT_EQ(elsewhere.elsewhere - start.elsewhere, 3) << "open, write, close";

    std::thread audio([&] {
        AudioThreadScope scope;
        BinaryFile f;
        std::uint32_t v = 0;
        EXPECT_TRUE(f.Open(path, BinaryFile::Mode::Read));
        EXPECT_TRUE(f.ReadU32(v));
        EXPECT_EQ(v, 7u);
    });
    audio.join();
    const FileCallCounts end = GetFileCallCounts();
    EXPECT_EQ(end.onAudioThread - elsewhere.onAudioThread, 3) << "open, read, close";
    EXPECT_EQ(end.elsewhere, elsewhere.elsewhere);
    EXPECT_FALSE(IsAudioThread()) << "only inside the scope";
}

TEST(BinaryFile, WriteAtChangesBytesInPlaceAndKeepsThePosition) {
    testkit::TempDir dir;
    const std::string path = dir.Path("f.bin");
    BinaryFile f;
    ASSERT_TRUE(f.Open(path, BinaryFile::Mode::CreateReadWrite, 1 << 16));
    const std::string text = "abcdefgh";
    ASSERT_EQ(f.Write(text.data(), text.size()), text.size());
    // Still in the stream's buffer: written out first, then changed.
    ASSERT_TRUE(f.WriteAt(2, "XY", 2));
    EXPECT_EQ(f.Tell(), 8u);
    ASSERT_EQ(f.Write("ij", 2), 2u);
    f.Close();
    EXPECT_EQ(Bytes(path), "abXYefghij");
    EXPECT_FALSE(f.WriteAt(0, "z", 1)) << "no file";
}

// A pipe that nobody writes to, a device, a socket and a folder, named where a file belongs:
// every way of opening refuses each at once (a pipe would hold the open or the first read for
// ever, the device never end), as it refuses a file that is not there, and leaves it as it was.
TEST(BinaryFile, OnlyRegularFilesOpenAndNoOpenWaits) {
    testkit::TempDir dir;
    testkit::SpecialFiles special(dir);
    const struct {
        const char* name;
        BinaryFile::Mode mode;
    } modes[] = {
        {"read", BinaryFile::Mode::Read},
        {"read and write", BinaryFile::Mode::ReadWrite},
        {"create", BinaryFile::Mode::CreateReadWrite},
    };
    auto all = special.All();
    all.push_back({"a file that is not there", dir.Path("missing.wav")});
    for (const auto& m : modes) {
        for (const auto& s : all) {
            SCOPED_TRACE(std::string(m.name) + ", " + s.what);
            if (m.mode == BinaryFile::Mode::CreateReadWrite && s.path == dir.Path("missing.wav")) continue;
            BinaryFile f;
            bool opened = true;
            EXPECT_TRUE(special.ReturnsWithoutWaiting([&] { opened = f.Open(s.path, m.mode); }));
            EXPECT_FALSE(opened);
            EXPECT_FALSE(f.IsOpen());
        }
    }
    EXPECT_TRUE(special.Untouched());

    // A regular file opens in every mode; only creating empties it.
    const std::string path = dir.Path("f.bin");
    std::ofstream(path, std::ios::binary) << "abcd";
    for (const auto& m : modes) {
        SCOPED_TRACE(m.name);
        BinaryFile f;
        ASSERT_TRUE(f.Open(path, m.mode));
        EXPECT_EQ(f.Size(), m.mode == BinaryFile::Mode::CreateReadWrite ? 0u : 4u);
        char c = 0;
        EXPECT_EQ(f.Read(&c, 1), m.mode == BinaryFile::Mode::CreateReadWrite ? 0u : 1u) << "reads as ever";
    }
}

// The one place that decides: a regular file gives a blocking descriptor; what is there but is
// no regular file is told apart from what cannot be opened; and reading a whole file refuses
// the same things.
TEST(BinaryFile, OpenRegularFileTellsWhatIsNoFile) {
    testkit::TempDir dir;
    testkit::SpecialFiles special(dir);
    for (const auto& s : special.All()) {
        SCOPED_TRACE(s.what);
        OpenedFile opened;
        std::string text = "old";
        int error = -1;
        ReadWholeResult read = ReadWholeResult::Read;
        EXPECT_TRUE(special.ReturnsWithoutWaiting([&] {
            opened = OpenRegularFile(s.path, O_RDONLY);
            read = ReadRegularFile(s.path, 1 << 20, text, error);
        }));
        EXPECT_EQ(opened.fd, -1);
        EXPECT_TRUE(opened.notAFile);
        EXPECT_EQ(read, ReadWholeResult::NotAFile);
        EXPECT_EQ(text, "");
    }
    const OpenedFile missing = OpenRegularFile(dir.Path("missing"), O_RDONLY);
    EXPECT_EQ(missing.fd, -1);
    EXPECT_FALSE(missing.notAFile);
    EXPECT_EQ(missing.error, ENOENT);

    const std::string path = dir.Path("f.txt");
    std::ofstream(path) << "text";
    const OpenedFile file = OpenRegularFile(path, O_RDWR | O_TRUNC);
    ASSERT_GE(file.fd, 0);
    EXPECT_EQ(fcntl(file.fd, F_GETFL) & O_NONBLOCK, 0) << "blocking again";
    EXPECT_NE(fcntl(file.fd, F_GETFD) & FD_CLOEXEC, 0);
    close(file.fd);
    EXPECT_EQ(Bytes(path), "") << "truncated, once known to be a file";
}
