#pragma once
// The program's own clip "FILEGENERATIONAVI", played while a wave file is
// written: sound flowing from a wave into a file, 27 frames of 256 x 32
// pixels at 83333 microseconds a frame. Drawn here, pixel by pixel.
#include <cstdint>
#include <vector>

namespace kw {

constexpr int kFileGenerationFrames = 27;
constexpr int kFileGenerationWidth = 256;
constexpr int kFileGenerationHeight = 32;
constexpr std::uint32_t kFileGenerationMicroSecPerFrame = 83333;

// Frame f (0..26), top row first, 0xRRGGBB; the background is the colour
// of the top-left pixel, which a transparent player leaves out.
std::vector<std::uint32_t> FileGenerationFrame(int f);

// Registers the clip among the program's resources (type "AVI"), once.
void RegisterProgramClips();

}  // namespace kw
