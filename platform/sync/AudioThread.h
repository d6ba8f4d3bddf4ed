#pragma once
// Which thread runs the patch in real time. Work that may block (file access,
// loading a sample) is handed to a worker when asked for on the audio thread
// and done at once everywhere else (offline export, tests), so both give the
// same samples.

namespace plat {

// True on a thread inside an AudioThreadScope.
bool IsAudioThread() noexcept;

// Marks the calling thread as the audio thread while it lives.
class AudioThreadScope {
public:
    AudioThreadScope() noexcept;
    ~AudioThreadScope();
    AudioThreadScope(const AudioThreadScope&) = delete;
    AudioThreadScope& operator=(const AudioThreadScope&) = delete;

private:
    bool previous_;
};

}  // namespace plat
