/*
 * Checks the probing, reading, recording and refusing of 16-bit PCM wave files. Good files come
 * from SWWaveOutFile itself; odd or broken ones are assembled field by field with Riff, so that a
 * single property can be wrong at a time. Results are compared with the raw bytes, with
 * ReadWaveFileInfo and, once, with Python's wave module as an independent reader. Before a test
 * examines what a writer left on disk, the writer is either destroyed at the end of an inner block
 * or told to UpdateHeader.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/document/LoadWaveFile.h"
#include "core/document/SWWaveFileInfo.h"
#include "core/document/SWWaveOutFile.h"
#include "core/signal/MGFunctionTable.h"
#include "tests/SpecialFiles.h"
#include "tests/TempDir.h"

namespace fs = std::filesystem;

namespace {

class WaveFiles : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return tmp_.Path(name); }

    // Reads the whole file; one that cannot be opened gives an empty vector, so check the size
    // before indexing.
    static std::vector<unsigned char> Bytes(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    // Reads a little-endian number; the caller must make sure that four bytes exist at the offset.
    // The top byte is widened first because shifting it as an int could run into the sign bit.
    static std::uint32_t U32(const std::vector<unsigned char>& b, size_t at) {
        return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | std::uint32_t(b[at + 3]) << 24;
    }

    testkit::TempDir tmp_;
};

// Little-endian builders for hand-made files.
struct Riff {
    // Holds the chunks alone, without the 12-byte RIFF header, which File puts in front.
    std::string bytes;
    // Takes exactly four characters, so a shorter name needs its padding space, as in "fmt ".
    void id(const char* s) { bytes.append(s, 4); }
    void u16(unsigned v) { bytes.push_back(char(v & 255)); bytes.push_back(char(v >> 8 & 255)); }
    void u32(std::uint32_t v) { for (int i = 0; i < 4; ++i) bytes.push_back(char(v >> (8 * i) & 255)); }
    // Writes a format chunk whose derived fields follow from the arguments, even when these are
    // invalid. A size above 16 adds zero bytes, as the 18-byte extended form needs; it must not be
    // below 16, since the subtraction is unsigned and would wrap.
    void fmt(unsigned format, unsigned ch, std::uint32_t rate, unsigned bits, unsigned size = 16) {
        id("fmt ");
        u32(size);
        u16(format);
        u16(ch);
        u32(rate);
        // Bytes per second, then bytes per frame: 44100 Hz stereo at 16 bits gives 176400 and 4.
        u32(rate * ch * bits / 8);
        u16(ch * bits / 8);
        u16(bits);
        bytes.append(size - 16, '\0');
    }
    // The default for claimed stands for the true length; another value lets the chunk lie about
    // its size while the data stays as given.
    void chunk(const char* name, const std::string& data, std::uint32_t claimed = ~0u) {
        id(name);
        u32(claimed == ~0u ? std::uint32_t(data.size()) : claimed);
        bytes += data;
        // RIFF chunks start at even offsets. The pad byte is not counted in the size: "abc" is
        // stored as size 3 followed by four bytes.
        if (data.size() & 1) bytes.push_back('\0');
    }
    std::string File() const {
        Riff r;
        r.id("RIFF");
        // The RIFF size counts what follows the size field: the four bytes of "WAVE" plus the
        // chunks.
        r.u32(std::uint32_t(bytes.size() + 4));
        r.id("WAVE");
        return r.bytes + bytes;
    }
};

void Save(const std::string& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// Runs a script and returns what it prints. The script is wrapped in single quotes for the shell,
// so it must contain none itself. Errors are merged into the output, so a missing interpreter or a
// traceback appears in the failed comparison.
std::string Python(const std::string& script) {
    std::string cmd = "python3 -c '" + script + "' 2>&1";
    std::string out;
    if (FILE* f = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, f)) out += buf;
        pclose(f);
    }
    return out;
}

}  // namespace

TEST_F(WaveFiles, WrittenFileHasExactHeaderAndReadsBackElsewhere) {
    const std::string p = Path("out.wav");
    std::vector<std::int16_t> s(2000);
    // Steps of 37 sweep nearly the whole 16-bit range, from -32768 up to 32759 before wrapping, so
    // sign and byte order mistakes change the result.
    for (size_t i = 0; i < s.size(); ++i) s[i] = std::int16_t(int(i * 37 % 65536) - 32768);
    {
        SWWaveOutFile f(p, 44100, 2, true);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_EQ(f.Write(s.data(), 1000), 1000u);
    }
    auto b = Bytes(p);
    // 44 header bytes plus 1000 frames of 4 bytes. The RIFF size is 8 less than the file, and the
    // data size is the 4000 bytes of samples.
    ASSERT_EQ(b.size(), 4044u);
    EXPECT_EQ(U32(b, 4), 4036u);
    EXPECT_EQ(U32(b, 40), 4000u);
    EXPECT_EQ(U32(b, 24), 44100u);
    EXPECT_EQ(U32(b, 28), 44100u * 4);

    SWWaveFileInfo info;
    ASSERT_TRUE(ReadWaveFileInfo(p, info));
    EXPECT_EQ(info.channels, 2u);
    EXPECT_EQ(info.frames, 1000u);
    EXPECT_EQ(info.sampleRate, 44100.0);
    EXPECT_EQ(info.dataOffset, 44u);

    // The sum stands in for comparing 2000 samples across processes; Python must arrive at the
    // same one from the file's bytes.
    long sum = 0;
    for (auto v : s) sum += v;
    std::string out = Python(
        "import wave,struct\n"
        "w=wave.open(\"" + p + "\")\n"
        "d=w.readframes(w.getnframes())\n"
        "print(w.getnchannels(),w.getsampwidth(),w.getframerate(),w.getnframes(),sum(struct.unpack(\"<%dh\"%(len(d)//2),d)))");
    EXPECT_EQ(out, "2 2 44100 1000 " + std::to_string(sum) + "\n");
}

TEST_F(WaveFiles, ReopenKeepsSamplesAndAppendsAfterSeek) {
    const std::string p = Path("rec.wav");
    std::vector<std::int16_t> a(200, 100), b(200, -7), back(400, 1);
    {
        SWWaveOutFile f(p, 44100, 2, true);
        f.Write(a.data(), 100);
    }
    {
        SWWaveOutFile f(p, 44100, 2, false);
        ASSERT_TRUE(f.IsOpen());
        EXPECT_EQ(f.GetFrameCount(), 100u);
        // A reopened file starts at frame 0, so a recorder that wants to append must seek to the
        // end first, or it would write over the old frames.
        EXPECT_EQ(f.GetPosition(), 0u);
        f.Seek(f.GetFrameCount());
        EXPECT_EQ(f.Write(b.data(), 100), 100u);
        f.Seek(0);
        EXPECT_EQ(f.Read(back.data(), 200), 200u);
        EXPECT_EQ(back[0], 100);
        EXPECT_EQ(back[399], -7);
        // Past the end the request is filled with silence.
        std::vector<std::int16_t> tail(20, 5);
        // Five of the 200 frames remain from here. They fill tail[0] to tail[9]; the other ten
        // samples must become 0 instead of keeping their 5.
        f.Seek(195);
        EXPECT_EQ(f.Read(tail.data(), 10), 5u);
        EXPECT_EQ(tail[9], -7);
        EXPECT_EQ(tail[10], 0);
        EXPECT_EQ(tail[19], 0);
    }
    SWWaveFileInfo info;
    ASSERT_TRUE(ReadWaveFileInfo(p, info));
    EXPECT_EQ(info.frames, 200u);
}

TEST_F(WaveFiles, RestartEmptiesOnlyAFileWithFrames) {
    const std::string p = Path("r.wav");
    std::vector<std::int16_t> a(20, 3);
    SWWaveOutFile f(p, 44100, 2, true);
    // With no frames recorded yet, restarting must leave the writer open and usable, as the write
    // that follows needs.
    f.Restart();
    EXPECT_TRUE(f.IsOpen());
    f.Write(a.data(), 10);
    f.Restart();
    EXPECT_EQ(f.GetFrameCount(), 0u);
    EXPECT_EQ(f.GetPosition(), 0u);
    f.UpdateHeader();
    // The ten frames, 40 bytes, are gone from the disk too, and just the header remains.
    EXPECT_EQ(fs::file_size(p), 44u);
}

TEST_F(WaveFiles, ProbeAndAppendRefuseBrokenOrForeignHeaders) {
    // Eight bytes: two stereo frames or four mono ones at 16 bits.
    const std::string pcm4(8, '\x01');
    struct Case {
        const char* name;
        std::string bytes;
        bool probeValid;
        unsigned frames;
        bool appendable;  // as a 44100 Hz stereo recording
    };
    // Runs a builder on a fresh Riff, so that no case inherits chunks from another.
    auto make = [&](auto build) {
        Riff r;
        build(r);
        return r.File();
    };
    // Probing accepts more than appending does. To be appended to, a file must also match the rate
    // and channels, have the plain 16-byte format chunk and end with its data: new frames would
    // otherwise run over a chunk behind it. Frame counts come from the bytes present, so a claim
    // of 1000000 over 8 bytes still gives 2 stereo frames, and 5 bytes of mono give 2 frames with
    // the odd byte dropped.
    std::vector<Case> cases = {
        {"good", make([&](Riff& r) { r.fmt(1, 2, 44100, 16); r.chunk("data", pcm4); }), true, 2, true},
        {"odd chunk before fmt is padded", make([&](Riff& r) { r.chunk("junk", "abc"); r.fmt(1, 2, 44100, 16); r.chunk("data", pcm4); }), true, 2, true},
        {"mono 22050 probes, cannot append", make([&](Riff& r) { r.fmt(1, 1, 22050, 16); r.chunk("data", pcm4); }), true, 4, false},
        {"48000 stereo", make([&](Riff& r) { r.fmt(1, 2, 48000, 16); r.chunk("data", pcm4); }), true, 2, false},
        {"8-bit", make([&](Riff& r) { r.fmt(1, 2, 44100, 8); r.chunk("data", pcm4); }), false, 0, false},
        {"not PCM", make([&](Riff& r) { r.fmt(3, 2, 44100, 16); r.chunk("data", pcm4); }), false, 0, false},
        {"zero channels", make([&](Riff& r) { r.fmt(1, 0, 44100, 16); r.chunk("data", pcm4); }), false, 0, false},
        {"zero rate", make([&](Riff& r) { r.fmt(1, 2, 0, 16); r.chunk("data", pcm4); }), false, 0, false},
        {"no data chunk", make([&](Riff& r) { r.fmt(1, 2, 44100, 16); }), false, 0, false},
        {"data before fmt", make([&](Riff& r) { r.chunk("data", pcm4); r.fmt(1, 2, 44100, 16); }), false, 0, false},
        {"data size beyond the file", make([&](Riff& r) { r.fmt(1, 2, 44100, 16); r.chunk("data", pcm4, 1000000); }), true, 2, true},
        {"chunk after data", make([&](Riff& r) { r.fmt(1, 2, 44100, 16); r.chunk("data", pcm4); r.chunk("LIST", "info"); }), true, 2, false},
        {"extended fmt", make([&](Riff& r) { r.fmt(1, 2, 44100, 16, 18); r.chunk("data", pcm4); }), true, 2, false},
        {"a chunk claiming past the end hides the data", make([&](Riff& r) { r.fmt(1, 2, 44100, 16); r.chunk("junk", "ab", 1000000); r.chunk("data", pcm4); }), false, 0, false},
        {"fmt cut short", make([&](Riff& r) { r.id("fmt "); r.u32(16); r.u16(1); r.u16(2); }), false, 0, false},
        {"odd data size", make([&](Riff& r) { r.fmt(1, 1, 44100, 16); r.chunk("data", "abcde"); }), true, 2, false},
        {"not RIFF", "RIFX....WAVEfmt ", false, 0, false},
        {"empty", "", false, 0, false},
        {"header only", "RIFF", false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string p = Path("case.wav");
        Save(p, c.bytes);
        SWWaveFileInfo info;
        // Probed before the writer opens the file, so the probe sees the bytes just as they were
        // built.
        EXPECT_EQ(ReadWaveFileInfo(p, info), c.probeValid);
        EXPECT_EQ(info.valid, c.probeValid);
        if (c.probeValid) {
            EXPECT_EQ(info.frames, c.frames);
        }
        {
            SWWaveOutFile f(p, 44100, 2, false);
            EXPECT_EQ(f.IsOpen(), c.appendable);
        }
        // A refused file is left exactly as it was.
        if (!c.appendable) {
            std::ifstream in(p, std::ios::binary);
            std::string now{std::istreambuf_iterator<char>(in), {}};
            EXPECT_EQ(now, c.bytes);
        }
    }
    SWWaveFileInfo info;
    EXPECT_FALSE(ReadWaveFileInfo(Path("missing.wav"), info));
    EXPECT_FALSE(ReadWaveFileInfo("", info));
}

// A wave file the user made read-only is neither recorded into nor written
// anew, also for a privileged user whom the system would let write it.
TEST_F(WaveFiles, AReadOnlyFileIsLeftAsItWas) {
    Riff r;
    r.fmt(1, 2, 44100, 16);
    r.chunk("data", std::string(8, '\x01'));
    const std::string p = Path("kept.wav");
    Save(p, r.File());
    fs::permissions(p, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    const std::vector<unsigned char> before = Bytes(p);
    for (bool overwrite : {false, true}) {
        SCOPED_TRACE(overwrite ? "overwrite" : "append");
        {
            SWWaveOutFile f(p, 44100, 2, overwrite);
            EXPECT_FALSE(f.IsOpen());
            const std::int16_t frame[2] = {7, 7};
            // Writing through a writer that failed to open must do nothing; the comparison below
            // would show a stray frame.
            f.Write(frame, 1);
        }
        EXPECT_EQ(Bytes(p), before);
        EXPECT_EQ(fs::status(p).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    }
    // Only the permission changes here, which shows that the refusals above came from it and not
    // from the contents.
    fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
    SWWaveOutFile writable(p, 44100, 2, false);
    EXPECT_TRUE(writable.IsOpen()) << "a file with a write permission is recorded into as before";
}

TEST_F(WaveFiles, WritingStopsAtTheFormatsSizeLimit) {
    // A sparse file whose data already fills all but two frames of what the
    // 32-bit sizes can hold.
    const std::string p = Path("big.wav");
    {
        SWWaveOutFile f(p, 44100, 2, true);
        ASSERT_TRUE(f.IsOpen());
    }
    // The RIFF size covers the 36 header bytes behind it plus the data and must fit in 32 bits:
    // (4294967295 - 36) / 4 gives 1073741814 whole frames.
    const std::uint64_t maxFrames = (0xFFFFFFFFull - 36) / 4;
    const std::uint64_t dataBytes = (maxFrames - 2) * 4;
    {
        std::FILE* f = std::fopen(p.c_str(), "r+b");
        ASSERT_NE(f, nullptr);
        // Offset 40 is the data size field. It is set to match the length that truncate then gives
        // the file, so that the reopened writer counts all but two frames without gigabytes being
        // written.
        std::fseek(f, 40, SEEK_SET);
        std::uint32_t d = std::uint32_t(dataBytes);
        std::fwrite(&d, 4, 1, f);
        std::fclose(f);
        ASSERT_EQ(truncate(p.c_str(), off_t(44 + dataBytes)), 0);
    }
    SWWaveOutFile f(p, 44100, 2, false);
    ASSERT_TRUE(f.IsOpen());
    ASSERT_EQ(f.GetFrameCount(), maxFrames - 2);
    f.Seek(f.GetFrameCount());
    std::vector<std::int16_t> s(20, 1);
    EXPECT_FALSE(f.IsAtSizeLimit());
    // Ten frames are offered and two fit. The short count tells the caller how much was stored,
    // and a further write stores nothing.
    EXPECT_EQ(f.Write(s.data(), 10), 2u);
    EXPECT_TRUE(f.IsAtSizeLimit());
    EXPECT_EQ(f.Write(s.data(), 10), 0u);
    ASSERT_TRUE(f.UpdateHeader());
    auto size = fs::file_size(p);
    std::ifstream in(p, std::ios::binary);
    unsigned char h[44];
    in.read(reinterpret_cast<char*>(h), 44);
    std::uint32_t riff = h[4] | h[5] << 8 | h[6] << 16 | std::uint32_t(h[7]) << 24;
    // The full file is 44 + 4294967256 = 4294967300 bytes, itself more than 32 bits hold, but less
    // 8 it is 4294967292, which still fits.
    EXPECT_EQ(riff, size - 8) << "the RIFF size still fits, never wrapped";
}

// Every reader and writer of the wave files a user names, given what is no file (a pipe that
// nobody writes to, a device, a socket, a folder): each refuses it at once as it refuses a
// file that is not there, and leaves it as it was.
TEST_F(WaveFiles, WhatIsNoFileIsRefusedAtOnceByEveryReaderAndWriter) {
    testkit::SpecialFiles special(tmp_);
    // Filled in by hand as a valid probe result, so that ReadWaveFrames has to refuse because of
    // the path and not because of the info.
    SWWaveFileInfo probed;
    probed.valid = true;
    probed.sampleRate = 44100;
    probed.channels = 2;
    probed.frames = 100;
    probed.dataOffset = 44;
    const struct {
        const char* name;
        // Returns true only if the call failed and also left its output as a failure should: the
        // info invalid, the sample list emptied, or the table's first point still 0.5.
        std::function<bool(const std::string&)> refuses;
    } uses[] = {
        {"probe", [](const std::string& p) { SWWaveFileInfo i; return !ReadWaveFileInfo(p, i) && !i.valid; }},
        {"frames", [&](const std::string& p) { std::vector<std::int16_t> s{1}; return ReadWaveFrames(p, probed, 10, s) == 0 && s.empty(); }},
        {"table",
         [](const std::string& p) {
             MGFunctionTable t(8);
             t.Points()[0] = 0.5f;
             return !LoadWaveFile(t, p) && t.Points()[0] == 0.5f;
         }},
        {"raw table",
         [](const std::string& p) {
             MGFunctionTable t(8);
             t.Points()[0] = 0.5f;
             return !t.ReadRaw16(p, 0, 0, 2, 44) && t.Points()[0] == 0.5f;
         }},
        {"append", [](const std::string& p) { return !SWWaveOutFile(p, 44100, 2, false).IsOpen(); }},
        {"overwrite", [](const std::string& p) { return !SWWaveOutFile(p, 44100, 2, true).IsOpen(); }},
    };
    for (const auto& use : uses) {
        for (const auto& s : special.All()) {
            SCOPED_TRACE(std::string(use.name) + ", " + s.what);
            bool refused = false;
            // Runs under a time limit of the helper's because opening a pipe that has no writer
            // can block forever. The flag starts false, so a call that never finishes does not
            // count as a refusal.
            EXPECT_TRUE(special.ReturnsWithoutWaiting([&] { refused = use.refuses(s.path); }));
            EXPECT_TRUE(refused);
        }
        // The writers are left out here: overwriting, for one, creates a file that is not there.
        if (std::string(use.name) != "append" && std::string(use.name) != "overwrite") {
            EXPECT_TRUE(use.refuses(Path("missing.wav"))) << use.name << ": as a file that is not there";
        }
    }
    EXPECT_TRUE(special.Untouched());
}
