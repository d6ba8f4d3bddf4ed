#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/files/BinaryFile.h"
#include "platform/sync/AudioThread.h"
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
