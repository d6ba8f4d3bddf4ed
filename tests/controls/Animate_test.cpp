/*
 * Checks animated clips from the bytes up to the control that plays them. The first tests write a
 * clip into memory, read it back whole, cut short and damaged, and step a playback counter without
 * any window. The others put a TAnimate on a form, give it a clip by resource or file name, and
 * record its open, close, start and stop events in a shared log. They advance it by calling
 * NextFrame themselves, so the frame counts do not depend on elapsed time. Tests that look only at
 * playing events clear the log first, because opening the clip has already written to it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controls/Animate.h"
#include "controls/AviClip.h"
#include "controls/FileGenerationClip.h"
#include "platform/forms/Exceptions.h"
#include "platform/forms/Resources.h"
#include "tests/platform/forms/TestWindows.h"

TEST(AviClip, WritesAndReadsBackFramesAndHeader) {
    std::vector<std::vector<std::uint32_t>> frames;
    for (int f = 0; f < 3; ++f) {
        std::vector<std::uint32_t> px(5 * 3);
        // Each pixel of the three frames differs from all the others, so swapped frames, rows or
        // columns would show up in the comparison. Frame 2, pixel 3 is 0x020406 + 0x300 =
        // 0x020706. The top byte stays zero throughout.
        for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint32_t>(f * 0x010203 + i * 0x100);
        frames.push_back(px);
    }
    std::vector<std::uint8_t> bytes = kw::WriteAviClip(frames, 5, 3, 50000);
    // The main header's fields sit where players look for them.
    auto u32 = [&](std::size_t at) {
        // The fields are little-endian. The last byte is made unsigned before the shift, as a set
        // high bit would otherwise be moved into the sign of an int.
        return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
    };
    EXPECT_EQ(u32(48), 3u);
    EXPECT_EQ(u32(64), 5u);
    EXPECT_EQ(u32(68), 3u);
    auto clip = kw::ReadAviClip(bytes);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->microSecPerFrame, 50000u);
    EXPECT_EQ(clip->width, 5);
    EXPECT_EQ(clip->height, 3);
    EXPECT_EQ(clip->frames, frames);
    // Anything else is refused, never read beyond its end.
    EXPECT_FALSE(kw::ReadAviClip({}));
    std::vector<std::uint8_t> junk(200, 0x41);
    EXPECT_FALSE(kw::ReadAviClip(junk));
    // Tries each length from nothing to one byte short of the whole. A cut may be refused or may
    // give a shorter clip, but the frames it does give must match the originals.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        std::vector<std::uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        auto c = kw::ReadAviClip(part);
        if (c) {  // only whole frames, as written (the index at the end is not needed)
            ASSERT_LE(c->frames.size(), 3u);
            for (std::size_t f = 0; f < c->frames.size(); ++f) EXPECT_EQ(c->frames[f], frames[f]) << cut;
        }
    }
    // Changes one 32-bit field in a fresh copy, low byte first, so each case below is refused for
    // that single damage and not for an earlier one.
    auto patched = [&](std::size_t at, std::uint32_t v) {
        std::vector<std::uint8_t> b = bytes;
        for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (8 * i));
        return b;
    };
    EXPECT_FALSE(kw::ReadAviClip(patched(176, 100000))) << "a frame width past all reason";
    EXPECT_FALSE(kw::ReadAviClip(patched(180, 0))) << "no rows";
    EXPECT_FALSE(kw::ReadAviClip(patched(48, 0))) << "no frames";
    EXPECT_FALSE(kw::ReadAviClip(patched(168, 0xFFFFFFF0u))) << "a chunk larger than the file";
    std::vector<std::uint8_t> wrongForm = bytes;
    // Byte 8 starts the form type, after the RIFF mark and the size, so the file is still a RIFF
    // file but no longer an AVI.
    wrongForm[8] = 'W';
    EXPECT_FALSE(kw::ReadAviClip(wrongForm));
}

TEST(AviClip, PlaybackLoopsOrEnds) {
    kw::ClipPlayback p;
    // Plays frames 0 to 2 twice. Five steps lead from the first 0 to the second 2, and the sixth
    // reports the end and leaves the frame where it is, which is why 2 is seen twice at the end.
    p.Play(0, 2, 2);
    std::vector<int> seen{p.Frame()};
    bool ended = false;
    while (!ended) {
        ended = p.Step();
        seen.push_back(p.Frame());
    }
    EXPECT_EQ(seen, (std::vector<int>{0, 1, 2, 0, 1, 2, 2}));
    EXPECT_FALSE(p.Running());
    // Zero and negative counts both mean endless. A hundred steps over three frames pass the end
    // of the range many times without one step reporting an end.
    for (int count : {0, -1}) {
        p.Play(1, 3, count);
        for (int i = 0; i < 100; ++i) EXPECT_FALSE(p.Step());
        EXPECT_TRUE(p.Running()) << count;
    }
    // Showing a single frame also stops a running play, and a step after that reports no end,
    // since nothing was playing.
    p.Show(4);
    EXPECT_FALSE(p.Running());
    EXPECT_FALSE(p.Step());
    EXPECT_EQ(p.Frame(), 4);
}

namespace {
// The control is owned by the form, so deleting the form is enough to free it. The handlers write
// to a member of the fixture, which outlives both.
struct AnimateTest : ::testing::Test {
    TForm* form = testwin::MakeActiveForm(400, 200);
    TAnimate* anim = nullptr;
    std::vector<std::string> log;
    std::filesystem::path dir;
    void SetUp() override {
        anim = new TAnimate(form);
        anim->SetParent(form);
        anim->OnOpen = [this](TObject*) { log.push_back("open"); };
        anim->OnClose = [this](TObject*) { log.push_back("close"); };
        anim->OnStart = [this](TObject*) { log.push_back("start"); };
        anim->OnStop = [this](TObject*) { log.push_back("stop"); };
        // The process number in the name keeps test programs that run at the same time out of each
        // other's directory.
        dir = std::filesystem::temp_directory_path() / ("sw_animate_" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override {
        delete form;
        std::filesystem::remove_all(dir);
    }
    // Writes the program's own clip to disk for the tests that open files. The clips must be
    // registered before the resource can be found, and the temporary stream closes at the end of
    // its statement, so the file is complete when the path is returned.
    std::string WriteClipFile(const std::string& name) {
        kw::RegisterProgramClips();
        const auto* bytes = plat::FindResource("AVI", "FileGenerationAvi");
        std::string path = (dir / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes->data()),
                                                    static_cast<std::streamsize>(bytes->size()));
        return path;
    }
};
}  // namespace

TEST_F(AnimateTest, OpeningTheProgramsClipSizesThePlayer) {
    EXPECT_EQ(anim->Width(), 100);
    EXPECT_EQ(anim->Height(), 80);
    anim->SetResName("FileGenerationAvi");
    EXPECT_TRUE(anim->Open());
    EXPECT_EQ(anim->FrameCount(), 27);
    EXPECT_EQ(anim->StopFrame(), 27);
    EXPECT_EQ(anim->StartFrame(), 1);
    // 83333 microseconds a frame is about 12 frames a second.
    EXPECT_EQ(anim->MicroSecPerFrame(), 83333u);
    EXPECT_EQ(anim->Width(), 256);
    EXPECT_EQ(anim->Height(), 32);
    EXPECT_EQ(log, (std::vector<std::string>{"open"}));
    // Aligned to the top, only the height follows the clip.
    anim->SetAlign(alTop);
    EXPECT_EQ(anim->Height(), 32);
    EXPECT_EQ(anim->Width(), 400);
}

TEST_F(AnimateTest, RepetitionsZeroAndMinusOneLoopUntilStopped) {
    anim->SetResName("FILEGENERATIONAVI");
    for (int reps : {0, -1}) {
        anim->SetRepetitions(reps);
        log.clear();
        anim->SetActive(true);
        EXPECT_TRUE(anim->Active());
        // 86 steps from frame 1: 81 of them are three full rounds of 27 and lead back to frame 1,
        // and the other five end on frame 6.
        for (int i = 0; i < 27 * 3 + 5; ++i) anim->NextFrame();
        EXPECT_TRUE(anim->Active()) << reps;
        EXPECT_EQ(anim->CurrentFrame(), 6);
        anim->SetActive(false);
        EXPECT_FALSE(anim->Active());
        EXPECT_EQ(log, (std::vector<std::string>{"start", "stop"})) << "one stop, not two";
        EXPECT_EQ(anim->CurrentFrame(), 1) << "stopping shows the start frame";
    }
}

TEST_F(AnimateTest, ACountedPlayEndsWithAStop) {
    anim->SetResName("FILEGENERATIONAVI");
    anim->SetRepetitions(2);
    log.clear();
    anim->SetActive(true);
    // The play already shows frame 1 when it starts, so 53 steps reach the last frame of the
    // second round and it is still active. The 54th step ends it and keeps frame 27 in view,
    // unlike a stop by SetActive, which goes back to the start frame.
    for (int i = 0; i < 27 * 2 - 1; ++i) anim->NextFrame();
    EXPECT_TRUE(anim->Active());
    anim->NextFrame();
    EXPECT_FALSE(anim->Active());
    EXPECT_EQ(anim->CurrentFrame(), 27);
    EXPECT_EQ(log, (std::vector<std::string>{"start", "stop"}));
    anim->Play(20, 5, 1);  // a range the clip cannot play
    EXPECT_FALSE(anim->Active());
    anim->Play(1, 99, 1);
    EXPECT_FALSE(anim->Active());
}

TEST_F(AnimateTest, ActiveSetWhileLoadingPlaysOnceLoaded) {
    form->BeginLoading();
    anim->SetResName("FILEGENERATIONAVI");
    anim->SetRepetitions(-1);
    // During loading the wish to play is only remembered, so Active still reads false. EndLoading
    // then opens the clip and starts it.
    anim->SetActive(true);
    EXPECT_FALSE(anim->Active());
    form->EndLoading();
    EXPECT_TRUE(anim->Open());
    EXPECT_TRUE(anim->Active());
}

TEST_F(AnimateTest, SourcesFromFilesAndFailures) {
    std::string path = WriteClipFile("clip.avi");
    anim->SetFileName(path);
    EXPECT_TRUE(anim->Open());
    EXPECT_EQ(anim->FrameCount(), 27);
    log.clear();
    anim->SetFileName(path);  // the same name: nothing
    EXPECT_TRUE(log.empty());
    // Another letter case names another file here; it does not exist.
    std::string other = (dir / "CLIP.AVI").string();
    EXPECT_THROW(anim->SetFileName(other), Exception);
    EXPECT_EQ(anim->FileName(), path) << "the previous source stays";
    EXPECT_TRUE(anim->Open());
    // Begins as an AVI file does but stops right after the first list mark, so it is the reader
    // that has to refuse it and not the lookup of the file.
    std::ofstream(dir / "broken.avi") << "RIFF....AVI LIST";
    EXPECT_THROW(anim->SetFileName((dir / "broken.avi").string()), Exception);
    EXPECT_TRUE(anim->Open());
    // Caught by hand instead of with EXPECT_THROW because the text of the message is checked too.
    try {
        anim->SetCommonAVI(aviCopyFiles);
        ADD_FAILURE() << "no standard clips here";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Can't open AVI");
    }
    EXPECT_EQ(anim->CommonAVI(), aviNone);
    anim->SetFileName("");  // no source: closed
    EXPECT_FALSE(anim->Open());
    EXPECT_EQ(log.back(), "close");
    // Playing needs an open clip and throws without one, whereas the start frame below is a plain
    // setting that can wait for a clip.
    EXPECT_THROW(anim->SetActive(true), Exception);
    anim->SetStartFrame(3);  // without a clip: stored, nothing thrown
    EXPECT_EQ(anim->StartFrame(), 3);
}

TEST_F(AnimateTest, FramesArePaintedCentredWithTheBackgroundLeftOut) {
    // Auto size has to be off before the clip opens, or the control would shrink to 256 by 32 and
    // leave no margin to centre in.
    anim->SetAutoSize(false);
    anim->SetBounds(0, 0, 300, 60);
    anim->SetColor(clBtnFace);
    anim->SetResName("FILEGENERATIONAVI");
    QImage img = testwin::ClientPicture(*anim);
    // The clip's top left corner, (22, 14), when it is centred in 300 by 60.
    int ox = (300 - 256) / 2, oy = (60 - 32) / 2;
    EXPECT_EQ(testwin::Pixel(img, ox + 1, oy + 1), testwin::Px(clBtnFace)) << "the clip's background is left out";
    EXPECT_EQ(testwin::Pixel(img, ox + 230, oy + 6), 0xFFFFFFu) << "the sheet of paper";
    anim->SetTransparent(false);
    img = testwin::ClientPicture(*anim);
    EXPECT_EQ(testwin::Pixel(img, ox + 1, oy + 1), 0xFF00FFu);
    // Uncentred, the clip starts at (0, 0), so the paper is found without the offsets, and (290,
    // 50) lies outside its 256 by 32 pixels and shows the control's own colour.
    anim->SetCenter(false);
    img = testwin::ClientPicture(*anim);
    EXPECT_EQ(testwin::Pixel(img, 230, 6), 0xFFFFFFu);
    EXPECT_EQ(testwin::Pixel(img, 290, 50), testwin::Px(clBtnFace));
}
