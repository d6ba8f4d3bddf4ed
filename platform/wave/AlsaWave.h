#pragma once
// Wave devices on ALSA PCM. Each open device has one thread that hands the
// queued buffers to ALSA in order, a period at a time (so a buffer's samples
// are read when they are due, not when it was queued), recovers from xruns,
// and reports a buffer done once ALSA says its last frame has been played.
#include <mutex>
#include <string>
#include <vector>

#include "platform/wave/WaveDevice.h"

namespace plat {

// Stops ALSA printing its own errors on stderr; failures come back as codes.
void QuietAlsaErrors();

class AlsaWaveBackend : public WaveBackend {
public:
    // Lists "default" when it opens, then each hardware PCM device of each
    // card by card and device name, up to eight per direction.
    AlsaWaveBackend();
    // Lists exactly these ALSA device names (tests use "null").
    explicit AlsaWaveBackend(std::vector<std::string> pcmNames);

    std::vector<WaveDeviceInfo> Devices(WaveDirection dir) override;
    int Open(WaveDirection dir, int id, const WaveFormat& format, WaveCallback callback, void* instance,
             std::unique_ptr<WaveDevice>& device) override;

    static constexpr int kMaxDevices = 8;

private:
    std::vector<std::string> fixed_;
    std::mutex m_;
    std::vector<std::string> pcm_[2];  // ALSA name per listed id
};

}  // namespace plat
