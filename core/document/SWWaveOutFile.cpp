/*
 * Keeps a 16-bit PCM wave file open for writing and reading, with one frame position shared by
 * Seek, Write and Read. The constructor either takes over an existing file or lays down a new
 * header, and both ways set the offsets that later calls use. Write changes only samples and
 * counts, so the sizes in the header lag behind until UpdateHeader runs, at the latest in the
 * destructor.
 */
#include "core/document/SWWaveOutFile.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/document/SWWaveFileInfo.h"
#include "platform/files/RiffWalker.h"

namespace {
// Recording and export write whole chunks: a large buffer keeps the system
// calls rare.
constexpr std::size_t kFileBuffer = 256 * 1024;
// The RIFF size also covers the 36 header bytes that follow it, so the samples must leave room for
// them in 32 bits.
constexpr std::uint64_t kMaxDataBytes = 0xFFFFFFFFull - 36;
}  // namespace

SWWaveOutFile::SWWaveOutFile(const std::string& path, int sampleRate, int channels, bool overwrite)
    : path_(path), sampleRate_(sampleRate), channels_(static_cast<std::uint16_t>(channels)) {
    if (channels <= 0 || sampleRate <= 0) {
        refusal_ = Refusal::CannotCreate;
        return;
    }
    // A file that opens but does not match is refused and left alone; create runs only when
    // overwriting or when this open fails.
    if (!overwrite && file_.Open(path_, plat::BinaryFile::Mode::ReadWrite, kFileBuffer)) {
        if (!openExisting()) {
            file_.Close();
            refusal_ = Refusal::OtherKind;
        }
        return;
    }
    if (!create()) refusal_ = plat::WriteProtected(path_) ? Refusal::ReadOnly : Refusal::CannotCreate;
}

SWWaveOutFile::~SWWaveOutFile() {
    // The sizes must go in before Close, since UpdateHeader does nothing on a closed file.
    if (file_.IsOpen()) UpdateHeader();
    file_.Close();
}

std::uint64_t SWWaveOutFile::MaxFramesFor(int channels) {
    // Rounds down to whole frames: stereo gives 4294967259 / 4 = 1073741814.
    return channels > 0 ? kMaxDataBytes / (static_cast<unsigned>(channels) * 2u) : 0;
}

bool SWWaveOutFile::openExisting() {
    plat::RiffWalker w(file_);
    if (!w.Begin("WAVE")) return false;
    riffSizePos_ = 4;
    plat::RiffChunk c;
    bool haveFormat = false;
    while (w.Next(c)) {
        if (c.Is("fmt ")) {
            SWWaveFormat f;
            if (c.size != 16 || !ReadWaveFormat(file_, f)) return false;
            // The derived fields must agree too: 44100 Hz stereo needs 176400 bytes per second and
            // a block of 4.
            if (f.format != 1 || f.channels != channels_ || f.sampleRate != static_cast<std::uint32_t>(sampleRate_) ||
                f.bytesPerSecond != f.sampleRate * f.channels * 2u || f.blockAlign != f.channels * 2u || f.bits != 16)
                return false;
            haveFormat = true;
        } else if (c.Is("data")) {
            if (!haveFormat) return false;
            // Appending over a chunk that follows the samples would corrupt the file.
            if (c.End() < file_.Size()) return false;
            // The size field follows the four-byte chunk id.
            dataSizePos_ = c.headerOffset + 4;
            dataStartPos_ = c.dataOffset;
            frameCount_ = static_cast<unsigned>(c.available / (channels_ * 2u));
            position_ = 0;
            return file_.Seek(dataStartPos_);
        }
    }
    return false;
}

bool SWWaveOutFile::create() {
    file_.Close();
    position_ = frameCount_ = 0;
    sizeLimitReached_ = false;
    if (!file_.Open(path_, plat::BinaryFile::Mode::CreateReadWrite, kFileBuffer)) return false;
    const std::uint16_t align = channels_ * 2u;
    bool ok = file_.WriteId("RIFF") && file_.WriteU32(0) && file_.WriteId("WAVE") && file_.WriteId("fmt ") &&
              file_.WriteU32(16) && file_.WriteU16(1) && file_.WriteU16(channels_) &&
              file_.WriteU32(static_cast<std::uint32_t>(sampleRate_)) &&
              file_.WriteU32(static_cast<std::uint32_t>(sampleRate_) * align) && file_.WriteU16(align) &&
              file_.WriteU16(16) && file_.WriteId("data") && file_.WriteU32(0);
    riffSizePos_ = 4;
    // RIFF header 12 bytes, format chunk 8 + 16, then the data id at 36, its size at 40 and the
    // samples from 44.
    dataSizePos_ = 40;
    dataStartPos_ = 44;
    if (!ok) file_.Close();
    return ok;
}

void SWWaveOutFile::Seek(unsigned frame) {
    if (!file_.IsOpen()) return;
    // Stopping at the end keeps a later Write from leaving a gap.
    frame = std::min(frame, frameCount_);
    file_.Seek(dataStartPos_ + std::uint64_t(frame) * channels_ * 2u);
    position_ = frame;
}

unsigned SWWaveOutFile::Write(const std::int16_t* samples, unsigned frames) {
    if (!file_.IsOpen() || frames == 0) return 0;
    // Room is counted from the position, not from the end, so rewriting earlier frames is still
    // possible in a full file.
    const std::uint64_t room = MaxFrames() > position_ ? MaxFrames() - position_ : 0;
    if (frames > room) {
        frames = static_cast<unsigned>(room);
        sizeLimitReached_ = true;
    }
    const std::size_t align = channels_ * 2u;
    std::size_t written = file_.Write(samples, frames * align);
    unsigned n = static_cast<unsigned>(written / align);
    position_ += n;
    // Rewriting inside the file does not lengthen it: 100 frames written at 50 of 120 make 150,
    // but at 10 the count stays 120.
    frameCount_ = std::max(frameCount_, position_);
    return n;
}

unsigned SWWaveOutFile::Read(std::int16_t* samples, unsigned frames) {
    const std::size_t align = channels_ * 2u;
    unsigned n = 0;
    if (file_.IsOpen() && position_ < frameCount_) {
        unsigned want = std::min(frames, frameCount_ - position_);
        n = static_cast<unsigned>(file_.Read(samples, want * align) / align);
    }
    // Also clears the whole request when the file is closed or at its end; the position advances
    // only by frames really read.
    if (n < frames) std::memset(samples + std::size_t(n) * channels_, 0, (frames - n) * align);
    position_ += n;
    return n;
}

void SWWaveOutFile::Restart() {
    if (!file_.IsOpen() || frameCount_ == 0) return;
    create();
}

bool SWWaveOutFile::UpdateHeader() {
    if (!file_.IsOpen()) return false;
    // The two sizes are written in place: seeking the buffered stream there and
    // back would read a whole buffer of samples just to change eight bytes.
    const std::uint64_t length = file_.Size();
    // The RIFF size leaves out its own id and size field: a 444-byte file stores 436.
    const std::uint32_t riff = static_cast<std::uint32_t>(length >= 8 ? std::min<std::uint64_t>(length - 8, 0xFFFFFFFFull) : 0);
    const std::uint32_t data = static_cast<std::uint32_t>(std::uint64_t(frameCount_) * channels_ * 2u);
    return file_.WriteAt(riffSizePos_, &riff, 4) && file_.WriteAt(dataSizePos_, &data, 4);
}
