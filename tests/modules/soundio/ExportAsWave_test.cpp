// Export as Wave: a test generator into SoundOut rendered offline to a file
// that another reader (Python's wave module) finds holding exactly the
// samples of an offline run of the same patch; where the pre-roll puts the
// clock; cancelling; failures that leave no file and give the system's
// reason; refusals that bring the dialog back; the dialog's units.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <vector>

#include "app/ExportAsWaveFrm.h"
#include "app/ExportRenderer.h"
#include "app/ProgressFrm.h"
#include "controls/KWNumberEdit.h"
#include "core/document/SWDocument.h"
#include "core/document/SWSafeSave.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundIn.h"
#include "core/document/SWWaveOutFile.h"
#include "modules/ModuleMakers.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "platform/forms/Buttons.h"
#include "platform/files/DiskSpace.h"
#include "platform/forms/Labels.h"
#include "platform/seams/file_dialogs.h"
#include "tests/app/EditorFixture.h"
#include "tests/core/patch/PatchTestKit.h"
#include "tests/modules/ModuleRig.h"
#include "tests/modules/soundio/WaveReadBack.h"

using edtest::ClickOn;
using testkit::ReadBack;
using testkit::ReadWithPython;

namespace {
constexpr unsigned kChunk = SWExportRenderer::kChunkFrames;

// The box of an export whose file could not be made or written.
std::string SaveError(const std::string& path, int error) {
    return "An error occurred while saving the file.\n" + path + "\n" + std::strerror(error);
}

class Observer : public SWExportRenderer::Observer {
public:
    std::function<void()> onExporting;
    int cancelAtStep = -1;
    int steps = 0;
    double progress = 0.0;
    bool cancelling = false;
    std::string failure;  // the reason Failed was given
    void Failed(const std::string& reason) override { failure = reason; }
    void Exporting(const std::string&) override {
        if (onExporting) onExporting();
    }
    void Step(double step) override {
        ++steps;
        progress += step;
    }
    bool Cancelled() override { return cancelAtStep >= 0 && steps >= cancelAtStep; }
    void Cancelling() override { cancelling = true; }
};

class ExportTest : public ::testing::Test, protected patchtest::MemorySeams {
protected:
    void SetUp() override {
        doc = SWDocument::CreateInstance(dialogs, nullptr);
        RegisterModuleMakers();
        gen = doc->CreateContraptionByType("TestGen");
        out = doc->CreateContraptionByType("SoundOut");
        auto* g = static_cast<SWTestSignalGenerator*>(gen->GetProcessor());
        g->amplitude.SetValue(0.8);
        g->frequency.SetValue(1000.0);
        ASSERT_TRUE(doc->Connect(*gen, 0, *out, 0));
        ASSERT_TRUE(doc->Connect(*gen, 0, *out, 1));
    }
    void TearDown() override { delete doc; }

    // The generator on its own, new, run block by block, its outlet
    // converted as the device output is (x 32767, toward zero, held within
    // +-32767) on both sides.
    static std::vector<std::int16_t> OfflineRun(unsigned frames) {
        SWTestSignalGenerator g;
        g.amplitude.SetValue(0.8);
        g.frequency.SetValue(1000.0);
        testkit::Rig rig(g);
        std::vector<std::int16_t> s;
        for (float o : rig.Render((frames + MGBlockSize - 1) / MGBlockSize)[0]) {
            const float x = std::trunc(o * 32767.0f);
            const auto v = static_cast<std::int16_t>(std::fmax(-32767.0f, std::fmin(32767.0f, x)));
            s.push_back(v);
            s.push_back(v);
        }
        s.resize(2 * static_cast<std::size_t>(frames));
        return s;
    }

    patchtest::FakeDialogs dialogs;
    SWDocument* doc = nullptr;
    SWContraption* gen = nullptr;
    SWContraption* out = nullptr;
    testkit::TempDir tmp;
};
}  // namespace

TEST_F(ExportTest, WritesTheSamplesOfAnOfflineRun) {
    // One bar at 120 beats per minute: trunc(918.75 x 96) frames.
    const std::int64_t frames = TExportAsWaveForm::FramesFor(1.0, true, doc->GetSamplesPerTick());
    EXPECT_EQ(frames, 88200);
    const std::string path = tmp.Path("bar.wav");
    Observer o;
    double startTick = -1.0;
    o.onExporting = [&] { startTick = doc->GetClockPosition(); };
    ASSERT_EQ(SWExportRenderer::Run(*doc, path, 0, frames, false, o), SWExportRenderer::Outcome::Written);
    EXPECT_EQ(startTick, 0.0) << "no pre-roll: the export starts at tick 0";
    EXPECT_FALSE(doc->IsClockRunning()) << "a clock that stood still stands at 0 again";
    EXPECT_EQ(doc->GetClockPosition(), 0.0);

    const ReadBack r = ReadWithPython(path, tmp.Path("bar.raw"));
    EXPECT_EQ(r.header, "2 2 44100 88200\n");
    const std::vector<std::int16_t> expected = OfflineRun(88200);
    ASSERT_EQ(r.samples.size(), expected.size());
    EXPECT_TRUE(r.samples == expected);
    EXPECT_GT(*std::max_element(r.samples.begin(), r.samples.end()), 20000) << "the tone is there";
}

TEST_F(ExportTest, APreRollEndsAtBarEightyAndTheClockComesBack) {
    doc->SetClockPosition(100.7);
    doc->StartClock();
    struct {
        double bars;
        std::int64_t rendered;
    } cases[] = {{1.0, kChunk}, {2.0, 2 * kChunk}, {0.001, kChunk}, {1000.0, 7055872}};
    for (auto k : cases) {
        const std::int64_t p = TExportAsWaveForm::FramesFor(k.bars, true, doc->GetSamplesPerTick());
        EXPECT_EQ(SWExportRenderer::RenderedPreRoll(p, doc->GetSamplesPerTick()), k.rendered) << k.bars;
        EXPECT_GE(SWExportRenderer::kStartTick - static_cast<double>(k.rendered) / doc->GetSamplesPerTick(), 0.0)
            << "the clock never starts below 0";
    }
    Observer o;
    double startTick = -1.0;
    o.onExporting = [&] { startTick = doc->GetClockPosition(); };
    const std::int64_t p = TExportAsWaveForm::FramesFor(1000.0, true, doc->GetSamplesPerTick());
    ASSERT_EQ(SWExportRenderer::Run(*doc, tmp.Path("pre.wav"), p, 256, false, o), SWExportRenderer::Outcome::Written);
    EXPECT_NEAR(startTick, 7680.0, 1e-6);
    EXPECT_TRUE(doc->IsClockRunning());
    EXPECT_EQ(doc->GetClockPosition(), 100.0) << "back at its whole tick";
}

TEST_F(ExportTest, CancelledOrFailedExportsLeaveNoFile) {
    const std::string path = tmp.Path("gone.wav");
    {
        // In the pre-roll: no file is made at all.
        Observer o;
        o.cancelAtStep = 1;
        EXPECT_EQ(SWExportRenderer::Run(*doc, path, 10, 3 * kChunk, false, o), SWExportRenderer::Outcome::Cancelled);
        EXPECT_TRUE(o.cancelling);
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    {
        // While writing: the part written goes.
        Observer o;
        bool existed = false;
        o.onExporting = [&] { existed = true; };
        o.cancelAtStep = 1;
        EXPECT_EQ(SWExportRenderer::Run(*doc, path, 0, 3 * kChunk, false, o), SWExportRenderer::Outcome::Cancelled);
        EXPECT_TRUE(existed);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_EQ(o.steps, 1);
    }
    {
        // A file that cannot be written to the end: an error, and no half file.
        struct rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit small = old;
        small.rlim_cur = 100000;
        setrlimit(RLIMIT_FSIZE, &small);
        Observer o;
        const auto outcome = SWExportRenderer::Run(*doc, path, 0, kChunk, false, o);
        setrlimit(RLIMIT_FSIZE, &old);
        signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(outcome, SWExportRenderer::Outcome::WriteFailed);
        EXPECT_EQ(o.failure, std::strerror(EFBIG)) << "the system's reason";
        EXPECT_FALSE(std::filesystem::exists(path));
    }
    Observer o;
    EXPECT_EQ(SWExportRenderer::Run(*doc, tmp.Path("no/folder/x.wav"), 0, 256, false, o),
              SWExportRenderer::Outcome::OpenFailed);
    EXPECT_EQ(o.failure, std::strerror(ENOENT));
    // Too long for the format, counted in 64 bits: refused before anything.
    EXPECT_EQ(SWExportRenderer::Check(path, std::int64_t(1) << 31), SWExportRenderer::Outcome::TooLarge);
    EXPECT_EQ(SWExportRenderer::Check(path, 88200), SWExportRenderer::Outcome::Written);
    // The room asked for is bytes: four a frame, the header and 2048 more.
    const std::uint64_t needed = 88200u * 4 + 44 + 2048;
    EXPECT_EQ(SWExportRenderer::Check(88200, needed - 1), SWExportRenderer::Outcome::NoSpace);
    EXPECT_EQ(SWExportRenderer::Check(88200, needed), SWExportRenderer::Outcome::Written);
    EXPECT_EQ(SWExportRenderer::Check(88200, std::nullopt), SWExportRenderer::Outcome::Written) << "unknown: enough";
    EXPECT_EQ(TExportAsWaveForm::FramesFor(10000.0, true, 110250.0), 105840000000) << "no 32-bit overflow";
}

// Over a file that is there already: a cancel, in the pre-roll or while writing, and a
// write that fails leave it byte for byte, with its permissions, and no file beside it; an
// export that finishes replaces it.
TEST_F(ExportTest, AnExportThatDoesNotFinishLeavesTheFileItWouldReplace) {
    namespace fs = std::filesystem;
    const std::string path = tmp.Path("take.wav");
    const std::string old = "an earlier take, not to be lost";
    std::ofstream(path, std::ios::binary) << old;
    fs::permissions(path, fs::perms(0640));
    auto bytes = [&] { return testkit::FileBytes(path); };
    auto fileLimit = [](rlim_t bytes) {
        struct rlimit r{};
        getrlimit(RLIMIT_FSIZE, &r);
        r.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &r);
    };
    struct Case {
        const char* what;
        std::int64_t preRoll;
        int cancelAtStep;
        bool fileFull;
        SWExportRenderer::Outcome outcome;
    };
    const Case cases[] = {
        {"cancelled in the pre-roll", 10, 1, false, SWExportRenderer::Outcome::Cancelled},
        {"cancelled while writing", 0, 1, false, SWExportRenderer::Outcome::Cancelled},
        {"a write that fails", 0, -1, true, SWExportRenderer::Outcome::WriteFailed},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Observer o;
        o.cancelAtStep = k.cancelAtStep;
        struct rlimit before{};
        getrlimit(RLIMIT_FSIZE, &before);
        auto oldHandler = signal(SIGXFSZ, SIG_IGN);
        if (k.fileFull) fileLimit(100000);
        const auto outcome = SWExportRenderer::Run(*doc, path, k.preRoll, 3 * kChunk, false, o);
        fileLimit(before.rlim_cur);
        signal(SIGXFSZ, oldHandler);
        EXPECT_EQ(outcome, k.outcome);
        EXPECT_EQ(bytes(), old);
        EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));
        EXPECT_EQ(std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()), 1) << "nothing beside it";
    }
    Observer o;
    ASSERT_EQ(SWExportRenderer::Run(*doc, path, 0, 88200, false, o), SWExportRenderer::Outcome::Written);
    EXPECT_EQ(ReadWithPython(path, tmp.Path("take.raw")).header, "2 2 44100 88200\n");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640)) << "the file keeps its permissions";
}

TEST_F(ExportTest, ADocumentWithSoundInPlaysItsFileFromTheStart) {
    const std::string src = tmp.Path("src.wav");
    {
        SWWaveOutFile f(src, 44100, 2, true);
        std::vector<std::int16_t> s(2 * 4096);
        for (std::size_t i = 0; i < s.size(); ++i) s[i] = static_cast<std::int16_t>(i % 2 ? -1000 : 1000);
        f.Write(s.data(), 4096);
    }
    SWContraption* inC = doc->CreateContraptionByType("SoundIn");
    auto* in = static_cast<SWSoundIn*>(inC->GetProcessor());
    doc->DeleteContraption(gen);
    ASSERT_TRUE(doc->Connect(*inC, 0, *out, 0));
    ASSERT_TRUE(doc->Connect(*inC, 1, *out, 1));
    in->useADC.SetValue(false);
    in->inputFile.SetValue(src);
    in->Reset();
    ASSERT_TRUE(in->fileIsGood.GetValue());
    in->location.SetValue(30.0);
    in->active.SetValue(false);
    Observer o;
    const std::string path = tmp.Path("processed.wav");
    ASSERT_EQ(SWExportRenderer::Run(*doc, path, 44100, 8192, true, o), SWExportRenderer::Outcome::Written);
    const ReadBack r = ReadWithPython(path, tmp.Path("processed.raw"));
    ASSERT_EQ(r.samples.size(), 2u * 8192);
    // Every frame of the file once (1000 x 2^-15 x 32767, toward zero), and
    // nothing of it in the pre-roll.
    int played = 0;
    for (std::size_t f = 0; f + 1 < r.samples.size(); f += 2)
        if (r.samples[f] == 999 && r.samples[f + 1] == -999) ++played;
    EXPECT_EQ(played, 4096);
    EXPECT_EQ(in->location.GetValue(), 30.0) << "put back";
    EXPECT_FALSE(in->active.GetValue());
}

namespace {
class ExportDialogTest : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        progress = new TProgressForm(nullptr);
        form = new TExportAsWaveForm(nullptr);
    }
    void TearDown() override {
        delete form;
        delete progress;
        ExportTest::TearDown();
    }
    plat::ScriptedFileDialogs files;
    plat::ScopedFileDialogs useFiles{files};
    TProgressForm* progress = nullptr;
    TExportAsWaveForm* form = nullptr;
};
}  // namespace

TEST_F(ExportDialogTest, UnitsFollowTheModeAndTheExportRuns) {
    form->FormShow();
    EXPECT_EQ(form->Caption(), "Export as Wave File...");
    EXPECT_FALSE(form->InputFileRadioButton->Enabled()) << "no SoundIn with a file";
    EXPECT_EQ(form->RecordUnitsLabel->Caption(), "(bars)");
    EXPECT_EQ(form->RecordNumberEdit->Value(), 1.0);

    ClickOn(form->TimedSegmentRadioButton);
    EXPECT_EQ(form->RecordUnitsLabel->Caption(), "(seconds)");
    EXPECT_DOUBLE_EQ(form->RecordNumberEdit->Value(), 2.001) << "one bar at 120 bpm, and a millisecond";
    ClickOn(form->PatternRadioButton);
    EXPECT_DOUBLE_EQ(form->RecordNumberEdit->Value(), 1.0) << "back within a millisecond's rounding";

    const std::string path = tmp.Path("dialog.wav");
    files.Answer(path);
    form->ExportButtonClick();
    ASSERT_EQ(files.requests().size(), 1u);
    EXPECT_EQ(files.requests()[0].title, "Save Pattern as...");
    EXPECT_NE(files.requests()[0].options & plat::ofOverwritePrompt, 0u);
    EXPECT_EQ(form->ModalResult(), mrOk);
    EXPECT_FALSE(progress->Visible());
    EXPECT_EQ(progress->Caption(), "Exporting Wave File...");
    EXPECT_EQ(progress->Label1->Caption(), "Exporting to:");
    EXPECT_EQ(progress->Label2->Caption(), path);
    EXPECT_EQ(ReadWithPython(path, tmp.Path("dialog.raw")).header, "2 2 44100 88200\n");
    EXPECT_TRUE(messages.shown().empty());

    // A file that cannot be made: said so, with the file and the reason.
    const std::string nowhere = tmp.Path("no/folder/x.wav");
    files.Answer(nowhere);
    form->ExportButtonClick();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, SaveError(nowhere, ENOENT));
    EXPECT_EQ(messages.shown()[0].caption, "Sablewire");
    EXPECT_EQ(messages.shown()[0].icon, plat::MsgIcon::Stop);
}

// A wave file the user made read-only is not replaced, as a plain write would not replace
// it (root, who could write it, neither): the export is refused before anything is rendered,
// with the file and the reason, the dialog comes back with its settings, and the file stays
// byte for byte with its mode. The renderer on its own refuses it too. Made writable again,
// it is replaced as before.
TEST_F(ExportDialogTest, AWaveFileMadeReadOnlyIsRefusedAndLeftAsItWas) {
    namespace fs = std::filesystem;
    const std::string path = tmp.Path("kept.wav");
    const std::string old = "an earlier take, not to be lost";
    std::ofstream(path, std::ios::binary) << old;
    fs::permissions(path, fs::perms(0444));
    auto bytes = [&] { return testkit::FileBytes(path); };
    auto alone = [&] { return std::distance(fs::directory_iterator(tmp.path()), fs::directory_iterator()) == 1; };
    const double clock = 33.0;
    doc->SetClockPosition(clock);
    files.Answer(path);
    bool back = false;
    double record = 0.0;
    QTimer::singleShot(0, [&] {
        form->RecordNumberEdit->SetValue(3.0);
        ClickOn(form->ExportButton);
        back = form->Visible() && form->ModalResult() == mrNone;
        record = form->RecordNumberEdit->Value();
        ClickOn(form->CancelButton);
    });
    EXPECT_EQ(form->ShowModal(), mrCancel);
    EXPECT_TRUE(back) << "shown again, as after the other refusals";
    EXPECT_EQ(record, 3.0) << "with its settings";
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Sablewire");
    EXPECT_EQ(messages.shown()[0].icon, plat::MsgIcon::Stop);
    EXPECT_EQ(messages.shown()[0].text, SaveError(path, EACCES));
    EXPECT_EQ(progress->Caption(), "") << "no progress window: nothing was rendered";
    EXPECT_EQ(doc->GetClockPosition(), clock);
    EXPECT_EQ(bytes(), old);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0444));
    EXPECT_TRUE(alone()) << "nothing beside it";

    Observer o;
    EXPECT_EQ(SWExportRenderer::Run(*doc, path, 0, 88200, false, o), SWExportRenderer::Outcome::OpenFailed);
    EXPECT_EQ(bytes(), old);
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0444));
    EXPECT_TRUE(alone());

    fs::permissions(path, fs::perms(0644));
    messages.clear();
    files.Answer(path);
    QTimer::singleShot(0, [&] {
        form->RecordNumberEdit->SetValue(1.0);
        ClickOn(form->ExportButton);
    });
    EXPECT_EQ(form->ShowModal(), mrOk);
    EXPECT_TRUE(messages.shown().empty());
    EXPECT_EQ(ReadWithPython(path, tmp.Path("kept.raw")).header, "2 2 44100 88200\n");
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0644));
}

TEST_F(ExportDialogTest, CancelInTheProgressWindow) {
    form->FormShow();
    form->RecordNumberEdit->SetValue(10.0);  // 882000 frames: several chunks
    const std::string path = tmp.Path("cancel.wav");
    files.Answer(path);
    QTimer::singleShot(0, [this] { ClickOn(progress->Button1); });
    form->ExportButtonClick();
    EXPECT_TRUE(progress->Cancelled());
    EXPECT_EQ(progress->Label1->Caption(), "Cancelling...");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_FALSE(progress->Visible());
    EXPECT_TRUE(messages.shown().empty()) << "a cancel is no error";
}

// Not enough disk space, or an export too long for a wave file: the message,
// naming the file, then the form is back, still modal, its loop still
// running, and nothing is written. The user then cancels.
TEST_F(ExportDialogTest, AfterNoSpaceOrTooLongTheFormComesBackStillModal) {
    const std::string path = tmp.Path("refused.wav");
    struct {
        std::optional<std::uint64_t> freeBytes;
        double tempo, bars;
        const char* caption;
        std::string text;
    } cases[] = {{1000, 120.0, 1.0, "Not enough disk space",
                  "There is not enough space on the specified drive to export\nthe file. Reduce the export duration "
                  "or select another drive.\n\n" + path},
                 {std::nullopt, 60.0, 10000.0, "Sablewire",
                  "The export is too long for a wave file, which can hold at most 4 GB (about 6 hours 45 minutes of "
                  "stereo sound). Reduce the export duration.\n\n" + path}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.caption);
        plat::ScopedAvailableBytes disk(k.freeBytes);
        ASSERT_TRUE(doc->SetTempo(k.tempo));
        files.Answer(path);
        messages.clear();
        bool back = false, modal = false, running = false;
        QTimer::singleShot(0, [&] {
            form->RecordNumberEdit->SetValue(k.bars);
            ClickOn(form->ExportButton);
            back = form->Visible();
            modal = form->Modal() && QApplication::activeModalWidget() == form;
            running = form->ModalResult() == mrNone;
            ClickOn(form->CancelButton);
        });
        EXPECT_EQ(form->ShowModal(), mrCancel);
        EXPECT_TRUE(back);
        EXPECT_TRUE(modal);
        EXPECT_TRUE(running) << "hiding for the file dialog did not end the form's loop";
        ASSERT_EQ(messages.shown().size(), 1u);
        EXPECT_EQ(messages.shown()[0].caption, k.caption);
        EXPECT_EQ(messages.shown()[0].text, k.text);
        EXPECT_EQ(messages.shown()[0].icon, plat::MsgIcon::Stop);
        EXPECT_FALSE(std::filesystem::exists(path));
        EXPECT_FALSE(progress->Visible());
    }
}

// A file system with room for bytes but none for another file (no free inodes) refuses the
// export's file once it is rendered: the box gives the file and the system's reason, as a
// document's save into it does, with the same icon; nothing is left. The system's refusal is
// made here through the save's own seam.
TEST_F(ExportDialogTest, NoRoomForAnotherFileIsSaidWithTheReason) {
    static SWSafeSave::Ops full;
    full = SWSafeSave::SystemOps();
    full.makeTemp = [](char*) -> int {
        errno = ENOSPC;
        return -1;
    };
    SWSafeSave::ScopedOps use(full);
    const std::string path = tmp.Path("full.wav");
    files.Answer(path);
    form->ExportButtonClick();
    EXPECT_EQ(form->ModalResult(), mrOk) << "it rendered: the dialog is done";
    EXPECT_EQ(progress->Label1->Caption(), "Exporting to:");
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].caption, "Sablewire");
    EXPECT_EQ(messages.shown()[0].text, SaveError(path, ENOSPC));
    EXPECT_FALSE(std::filesystem::exists(path));

    messages.clear();
    dialogs.saveNames.push_back(tmp.Path("full.swh"));
    EXPECT_FALSE(doc->SaveAs());
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, std::string("An error occurred while saving the document.\n") +
                                            std::strerror(ENOSPC));
    EXPECT_EQ(messages.shown()[0].icon, plat::MsgIcon::Stop) << "as the export's";
}

// The same on a real file system with its inodes all taken: a small one of the test's own,
// mounted where the test may mount (as root), else skipped with the reason.
TEST_F(ExportDialogTest, NoFreeInodesOnARealFileSystemIsSaidWithTheReason) {
    const std::string at = tmp.Path("tiny");
    std::filesystem::create_directory(at);
    if (mount("tmpfs", at.c_str(), "tmpfs", 0, "size=2m,nr_inodes=8") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here: " << std::strerror(errno);
    struct Unmount {
        std::string at;
        ~Unmount() { umount2(at.c_str(), MNT_DETACH); }
    } unmount{at};
    for (int i = 0;; ++i) {
        ASSERT_LT(i, 100) << "the file system takes more files than it has inodes";
        const int fd = open((at + "/taken" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0) {
            ASSERT_EQ(errno, ENOSPC);
            break;
        }
        close(fd);
    }
    const std::string path = at + "/take.wav";
    files.Answer(path);
    form->ExportButtonClick();
    ASSERT_EQ(messages.shown().size(), 1u);
    EXPECT_EQ(messages.shown()[0].text, SaveError(path, ENOSPC));
    EXPECT_EQ(messages.shown()[0].icon, plat::MsgIcon::Stop);
    EXPECT_FALSE(std::filesystem::exists(path));
}
