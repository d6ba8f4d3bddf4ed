#pragma once
// A 16-bit PCM wave file that recording and export write, and that can be
// reopened to append to or read back.
#include <cstdint>
#include <string>

#include "platform/files/BinaryFile.h"

class SWWaveOutFile {
public:
    // What the owner shows when Write stops at the format's size limit
    // (recording and export; never from the audio thread itself).
    static constexpr const char* kSizeLimitMessage =
        "The wave file has reached the largest size a wave file can have (4 GB); nothing more was written to it.";

    // Without overwrite an existing file is opened as it is, if it has this
    // rate and channel count; otherwise (or with overwrite) the file is created.
    SWWaveOutFile(const std::string& path, int sampleRate, int channels, bool overwrite);
    ~SWWaveOutFile();
    SWWaveOutFile(const SWWaveOutFile&) = delete;
    SWWaveOutFile& operator=(const SWWaveOutFile&) = delete;

    // False when the file could not be opened or was not compatible.
    bool IsOpen() const { return file_.IsOpen(); }
    // Why it could not be opened: the file is write-protected; it is there but of
    // another kind (not a 16-bit wave of this rate and channel count, or one whose
    // samples another chunk follows); or it could not be created.
    enum class Refusal { None, ReadOnly, OtherKind, CannotCreate };
    Refusal GetRefusal() const { return refusal_; }
    unsigned GetPosition() const { return position_; }
    unsigned GetFrameCount() const { return frameCount_; }
    const std::string& GetPath() const { return path_; }
    int GetChannels() const { return channels_; }

    void Seek(unsigned frame);
    // Interleaved samples; returns the frames actually written. Fewer than asked
    // means a write error or the format's size limit (see IsAtSizeLimit).
    unsigned Write(const std::int16_t* samples, unsigned frames);
    // Reads up to frames; the rest of the request is filled with zeros.
    unsigned Read(std::int16_t* samples, unsigned frames);
    void Restart();
    bool UpdateHeader();
    // The 32-bit sizes of the format hold no more frames.
    bool IsAtSizeLimit() const { return sizeLimitReached_; }
    // The most frames a file of this channel count can hold.
    std::uint64_t MaxFrames() const { return MaxFramesFor(channels_); }
    static std::uint64_t MaxFramesFor(int channels);

private:
    bool openExisting();
    bool create();

    unsigned position_ = 0;
    unsigned frameCount_ = 0;
    std::string path_;
    int sampleRate_;
    std::uint16_t channels_;
    plat::BinaryFile file_;
    std::uint64_t riffSizePos_ = 4;
    std::uint64_t dataSizePos_ = 40;
    std::uint64_t dataStartPos_ = 44;
    bool sizeLimitReached_ = false;
    Refusal refusal_ = Refusal::None;
};
