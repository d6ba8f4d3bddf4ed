#pragma once
// Silent clips in the RIFF "AVI " form with uncompressed frames (8-bit with
// a palette, 24-bit or 32-bit), read and written in memory, and the playing
// of a frame range. No Qt here.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kw {

struct AviClip {
    std::uint32_t microSecPerFrame = 0;
    std::uint32_t totalFrames = 0;  // as the main header states
    int width = 0;
    int height = 0;
    // Top row first, 0xRRGGBB per pixel.
    std::vector<std::vector<std::uint32_t>> frames;
};

// Reads a clip; nothing for anything that is not a whole, uncompressed
// clip of sensible size.
std::optional<AviClip> ReadAviClip(std::span<const std::uint8_t> bytes);

// Writes frames (each width x height, top row first) as a 24-bit clip.
std::vector<std::uint8_t> WriteAviClip(const std::vector<std::vector<std::uint32_t>>& frames, int width, int height,
                                       std::uint32_t microSecPerFrame);

// Plays frames from..to (zero-based) a number of times, or endlessly for a
// count of 0 or less; the frame shown after the end is `to`.
class ClipPlayback {
public:
    void Play(int from, int to, int count);
    // Halts and shows one frame.
    void Show(int frame);
    bool Running() const { return running_; }
    int Frame() const { return frame_; }
    // One frame time passed; true when the play ended with it.
    bool Step();

private:
    int from_ = 0, to_ = 0, count_ = 0, done_ = 0, frame_ = 0;
    bool running_ = false;
};

}  // namespace kw
