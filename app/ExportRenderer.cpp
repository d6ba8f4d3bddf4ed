#include "app/ExportRenderer.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/document/SWDocument.h"
#include "core/document/SWSafeSave.h"
#include "core/document/SWWaveOutFile.h"
#include "core/engine/RealTimeEng.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundIn.h"
#include "platform/files/DiskSpace.h"
#include "platform/sync/DenormalGuard.h"

namespace {
constexpr int kRate = 44100;
constexpr std::uint64_t kHeaderBytes = 44;
constexpr std::uint64_t kSpaceMargin = 2048;

// Puts the clock and SoundIn back as they were, on every path out.
class Restorer {
public:
    Restorer(SWDocument& doc, SWSoundIn* soundIn) : doc_(doc), soundIn_(soundIn) {
        ran_ = doc.IsClockRunning();
        const double p = doc.GetClockPosition();
        position_ = std::isfinite(p) ? std::trunc(p) : 0.0;
        if (soundIn_) {
            location_ = soundIn_->location.GetValue();
            active_ = soundIn_->active.GetValue();
        }
    }
    ~Restorer() {
        if (ran_) {
            doc_.SetClockPosition(position_);
            doc_.StartClock();
        } else {
            doc_.StopClock();
            doc_.SetClockPosition(0.0);
        }
        if (soundIn_) {
            soundIn_->location.SetValue(location_);
            soundIn_->active.SetValue(active_);
        }
    }
    Restorer(const Restorer&) = delete;
    Restorer& operator=(const Restorer&) = delete;

private:
    SWDocument& doc_;
    SWSoundIn* soundIn_;
    bool ran_ = false;
    double position_ = 0.0;
    double location_ = 0.0;
    bool active_ = false;
};

// The pipes render through copies of their own from UseOwnCopies until this goes, on every
// path out (a pipe that began before a later one threw is ended too).
class OfflineRender {
public:
    explicit OfflineRender(MGDynSigContext& context) : context_(context) {}
    ~OfflineRender() { context_.EndOfflineRender(); }
    OfflineRender(const OfflineRender&) = delete;
    OfflineRender& operator=(const OfflineRender&) = delete;

private:
    MGDynSigContext& context_;
};
}  // namespace

void SWExportRenderer::UseOwnCopies(MGDynSigContext& context, Observer& observer) {
    // A plug-in may draw from the shared generator as it is made (a reverb's modulation): from
    // one seed each export's copies draw alike. The program's own noise has generators of its
    // own, which this leaves alone.
    std::srand(kPluginSeed);
    const std::vector<MGDynSigContext::ThroughPlaying> throughPlaying = context.BeginOfflineRender();
    if (throughPlaying.empty()) return;
    std::vector<ThroughPlaying> which;
    for (const MGDynSigContext::ThroughPlaying& t : throughPlaying) {
        const SWContraption* owner = t.pipe->GetOwner();
        which.push_back({owner ? owner->GetName() : std::string("?"), t.why});
    }
    observer.ExportedThroughPlaying(which);
}

SWExportRenderer::Outcome SWExportRenderer::Check(const std::string& path, std::int64_t recordFrames) {
    return Check(recordFrames, plat::AvailableBytesFor(path));
}

SWExportRenderer::Outcome SWExportRenderer::Check(std::int64_t recordFrames,
                                                  std::optional<std::uint64_t> availableBytes) {
    if (recordFrames < 0 || static_cast<std::uint64_t>(recordFrames) > SWWaveOutFile::MaxFramesFor(2))
        return Outcome::TooLarge;
    // Bytes: the stereo 16-bit frames, the header and a margin.
    const std::uint64_t needed = static_cast<std::uint64_t>(recordFrames) * 4 + kHeaderBytes + kSpaceMargin;
    if (availableBytes && *availableBytes < needed) return Outcome::NoSpace;
    return Outcome::Written;
}

std::int64_t SWExportRenderer::RenderedPreRoll(std::int64_t preRollFrames, double samplesPerTick) {
    if (preRollFrames <= 0) return 0;
    const std::int64_t chunk = kChunkFrames;
    std::int64_t p = (preRollFrames & ~(chunk - 1)) + chunk;
    // The whole blocks that fit between tick 0 and the start of the export.
    const double room = std::floor(kStartTick * samplesPerTick / MGBlockSize) * MGBlockSize;
    if (std::isfinite(room) && static_cast<double>(p) > room) p = static_cast<std::int64_t>(room);
    return p;
}

void SWExportRenderer::RenderChunk(SWDocument& doc, std::int16_t* samples, unsigned frames) {
    SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
    float peakLeft = 0.0f, peakRight = 0.0f;
    for (unsigned b = 0; b < frames / MGBlockSize; ++b) {
        if (SWSoundIn* in = pool.GetSoundIn()) in->PullBlock(nullptr, 0, 2, peakLeft, peakRight);
        doc.ProcessBlock();
        std::int16_t* out = samples + static_cast<std::size_t>(b) * MGBlockSize * 2;
        const MGSignal* left = nullptr;
        const MGSignal* right = nullptr;
        if (pool.GetOutputPortBuffers(0, left, right))
            TRealTimeEngine::WriteOutputPort(out, 2, *left, *right, peakLeft, peakRight);
        else
            std::fill(out, out + MGBlockSize * 2, std::int16_t(0));
    }
}

SWExportRenderer::Outcome SWExportRenderer::Run(SWDocument& doc, const std::string& path, std::int64_t preRollFrames,
                                                std::int64_t recordFrames, bool soundInFile, Observer& observer) {
    if (recordFrames < 0) recordFrames = 0;
    if (preRollFrames < 0) preRollFrames = 0;
    const double step = 1.0 / static_cast<double>(((preRollFrames + recordFrames) >> 17) + 1);
    std::vector<std::int16_t> buffer(2 * static_cast<std::size_t>(kChunkFrames));

    SWSoundIn* soundIn = soundInFile ? SWIOContraptionPool::Instance().GetSoundIn() : nullptr;
    Restorer restore(doc, soundIn);
    // The file does not move during the pre-roll.
    if (soundIn) {
        soundIn->location.SetValue(0.0);
        soundIn->active.SetValue(false);
    }
    // Hosted plug-ins render through instances of their own, taken before the Reset so that it
    // and the clearing act on those and what plays is left as it was.
    OfflineRender offline(doc.GetContext());
    UseOwnCopies(doc.GetContext(), observer);
    doc.Reset();
    // Live playing gets the Reset alone. An export also starts with every memory empty, so
    // that the same patch gives the same file however often it is exported and whatever was
    // played before.
    doc.GetContext().ClearMemory();
    doc.StartClock();
    plat::DenormalGuard flushToZero;

    bool cancelled = false;
    const std::int64_t preRoll = RenderedPreRoll(preRollFrames, doc.GetSamplesPerTick());
    if (preRoll > 0) {
        doc.SetClockPosition(kStartTick - static_cast<double>(preRoll) / doc.GetSamplesPerTick());
        for (std::int64_t done = 0; done < preRoll && !cancelled;) {
            const auto n = static_cast<unsigned>(std::min<std::int64_t>(kChunkFrames, preRoll - done));
            RenderChunk(doc, buffer.data(), n);
            done += n;
            observer.Step(step);
            cancelled = observer.Cancelled();
        }
    } else {
        doc.SetClockPosition(0.0);
    }
    if (cancelled) {
        observer.Cancelling();
        return Outcome::Cancelled;
    }

    observer.Exporting(path);
    // Written beside the file it replaces and renamed over it only when it is whole, so that
    // a cancel or a failure leaves a file that was there as it was.
    SWSafeSave::Temporary temp(path);
    if (!temp.IsOpen()) {
        observer.Failed(temp.Error());
        return Outcome::OpenFailed;
    }
    // Runs a call on the file; when it fails, the system's reason is kept before anything
    // else can change it.
    int error = 0;
    auto done = [&](auto&& call) {
        errno = 0;
        if (call()) return true;
        error = errno ? errno : EIO;
        return false;
    };
    std::unique_ptr<SWWaveOutFile> file;
    if (!done([&] {
            file = std::make_unique<SWWaveOutFile>(temp.Path(), kRate, 2, true);
            return file->IsOpen();
        })) {
        observer.Failed(std::strerror(error));
        return Outcome::OpenFailed;
    }
    if (soundIn) soundIn->active.SetValue(true);
    bool failed = false;
    const std::int64_t whole = recordFrames >> 17;
    const auto rest = static_cast<unsigned>(recordFrames & (kChunkFrames - 1));
    for (std::int64_t i = 0; i < whole && !cancelled && !failed; ++i) {
        RenderChunk(doc, buffer.data(), kChunkFrames);
        failed = !done([&] { return file->Write(buffer.data(), kChunkFrames) == kChunkFrames; });
        observer.Step(step);
        cancelled = observer.Cancelled();
    }
    if (rest > 0 && !cancelled && !failed) {
        RenderChunk(doc, buffer.data(), kChunkFrames);
        failed = !done([&] { return file->Write(buffer.data(), rest) == rest; });
    }
    if (cancelled) observer.Cancelling();
    if (!cancelled && !failed) failed = !done([&] { return file->UpdateHeader(); });
    file.reset();  // closed (header completed) before it is committed
    if (cancelled) return Outcome::Cancelled;
    if (failed) {
        observer.Failed(std::strerror(error));
        return Outcome::WriteFailed;
    }
    if (!temp.Commit()) {
        observer.Failed(temp.Error());
        return Outcome::WriteFailed;
    }
    return Outcome::Written;
}
