#pragma once
// The real-time engine: it connects the patch to the wave devices and the MIDI inputs.
// It owns the wave stream and the two MIDI inputs (controllers, sync), keeps the device
// chosen for each of the eight input and eight output ports, routes the ports onto
// device channel pairs, and runs the document's patch block by block on the stream's
// output thread, with level meters, their history and the following of external clock.
//
// Everything here runs on the user-interface thread except ProcessBuffer (the output
// thread, under the stream lock). StartAudio, StopAudio and UpdateAudioPorts wait for
// the output thread, so they must never be called while holding the graph locks.
#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/engine/KWMidiIn.h"
#include "core/engine/KWWaveStream.h"
#include "core/engine/SWFileThread.h"
#include "core/signal/MGSignal.h"
#include "platform/seams/posting.h"

class SWDocument;

class TRealTimeEngine {
public:
    static constexpr int kPorts = 8;
    static constexpr int kMeters = 2 * kPorts;  // input ports 0..7, then output ports 0..7
    static constexpr int kHistory = 60;
    static constexpr int kBlocksPerHistoryEntry = 8;
    // Posted to the notify window when external clock starts (WM_USER) and stops the clock.
    static constexpr unsigned kClockStartedMessage = plat::WM_USER;
    static constexpr unsigned kClockStoppedMessage = plat::WM_USER + 1;

    struct MeterSnapshot {
        float peaks[kMeters][2] = {};  // left, right
        int position = 0;              // clock position in whole ticks
        std::int32_t time = 0;         // when its block is heard, on the shared clock (ms)
    };

    // Makes the stream (which lists the devices), the default routing and the two MIDI
    // inputs, then reads the settings areas "WaveStream" and "MidiAndSync". Audio is off.
    explicit TRealTimeEngine(plat::WaveBackend* wave = nullptr, plat::MidiBackend* midi = nullptr);
    // Stops the stream and writes the settings areas.
    ~TRealTimeEngine();
    TRealTimeEngine(const TRealTimeEngine&) = delete;
    TRealTimeEngine& operator=(const TRealTimeEngine&) = delete;

    KWWaveStream& WaveStream() { return *stream_; }
    // Where SoundIn and SoundOut read and write their files while the stream runs.
    SWFileThread& FileThread() { return fileThread_; }
    KWMidiIn& ControllersInput() { return *controllers_; }
    KWMidiIn& SyncInput() { return *sync_; }

    // The window told when external clock starts and stops the clock (0: none).
    void SetNotifyWindow(plat::WindowHandle window) { notifyWindow_.store(window, std::memory_order_release); }

    // Routing from the ports in use and the chosen devices, then the stream; the stream
    // runs when any output port in use has a device. A device error raises EWaveInError
    // or EWaveOutError and leaves audio off.
    void StartAudio();
    void StopAudio();
    bool IsAudioEnabled() const { return audioEnabled_; }
    bool CanEnableAudio() const { return true; }
    // While audio is on: restarts with new routing when the set of ports in use changed
    // (input port 0 counts only while SoundIn reads the device).
    void UpdateAudioPorts();

    // The device list index chosen for a port (0: none). An index outside the stream's
    // list chooses none. Takes effect at the next StartAudio.
    int InDevice(int port) const;
    int OutDevice(int port) const;
    void SetInDevice(int port, int index);
    void SetOutDevice(int port, int index);

    // MIDI. The two indices are positions in the inputs' device lists, -1 for none.
    void SetMidiDevices(int controllersDevice, int syncDevice);
    bool CanEnableMidiControllers() const;
    bool CanChaseSync() const;
    // False when the device could not be opened (the input's LastErrorText says why);
    // the controllers then stay disabled.
    bool EnableMidiControllers();
    void DisableMidiControllers();
    bool AreMidiControllersEnabled() const { return midiControllersEnabled_; }
    bool EnableChaseSync();
    void DisableChaseSync();
    bool IsChaseSyncEnabled() const { return chaseSyncEnabled_; }

    // Output port 0 is claimed (a SoundOut exists).
    bool HasSoundOut() const;
    // The first output port in use (SoundOut 0, AuxOut1..AuxOut7 1..7) whose
    // device is none or no longer listed, or -1: audio would play nowhere.
    int OutputPortWithoutDevice() const;

    // The newest meter history entry that is already heard. Takes the stream lock.
    MeterSnapshot GetMeterSnapshot();
    // Whether the stream lost buffers, or the file thread was late, since the last call.
    bool TakeDropoutFlag() { return dropoutSeen_.exchange(false, std::memory_order_acq_rel); }

    // The stream's buffer closure.
    void ProcessBuffer(KWWaveStream& stream, const std::int16_t* const* input, std::int16_t* const* output,
                       int frames, std::int32_t timeMs);

    // One block of a port into interleaved 16-bit samples (`stride` channels a frame,
    // the buffer already at the port's channel offset): x 32767, truncated, held
    // within +-32767. The peaks are the largest magnitudes x 2^-15.
    static void WriteOutputPort(std::int16_t* buffer, int stride, const MGSignal& left, const MGSignal& right,
                                float& leftPeak, float& rightPeak);
    // One block of a port from 16-bit samples (x 2^-15), with its peaks.
    static void ReadInputPort(const std::int16_t* buffer, int stride, MGSignal& left, MGSignal& right,
                              float& leftPeak, float& rightPeak);

    // The settings areas (construction reads, destruction writes).
    void LoadSettings();
    void SaveSettings() const;

private:
    struct Routing {
        std::array<int, kPorts> slot{};    // device slot of each port, -1 for none
        std::array<int, kPorts> offset{};  // first channel on the device
        std::array<int, kPorts> slotDevice{};
        std::array<int, kPorts> slotChannels{};
        int slots = 0;
    };
    struct IdlePair {
        int slot;
        int channel;
    };
    struct HistoryEntry {
        float peaks[kMeters][2];
        int position;
        std::int32_t time;
    };

    void RecordPortsInUse(std::array<bool, kPorts>& in, std::array<bool, kPorts>& out) const;
    static void Route(const std::array<int, kPorts>& devices, const std::array<bool, kPorts>& used,
                      const KWWaveStream& stream, bool input, Routing& r);
    void BuildOutputOrder();
    bool SameMidiDevice() const;
    void Post(unsigned message) const;
    void FollowSync(SWDocument& doc, std::int32_t t0, int frames);
    void ProcessBlocks(SWDocument& doc, const std::int16_t* const* input, std::int16_t* const* output, int frames,
                       std::int32_t t0);
    void WriteOutputs(std::int16_t* const* output, int block);
    // File work goes to the file thread while the stream runs, and is inline otherwise.
    void UseFileThread(bool use);

    // Outlives the stream, whose output thread wakes it.
    SWFileThread fileThread_;
    std::unique_ptr<KWWaveStream> stream_;
    std::unique_ptr<KWMidiIn> controllers_;
    std::unique_ptr<KWMidiIn> sync_;
    bool audioEnabled_ = false;
    bool midiControllersEnabled_ = false;
    bool chaseSyncEnabled_ = false;
    // The input whose clock is followed while chase sync is on, else none; the output
    // thread reads it.
    std::atomic<KWMidiIn*> syncSource_{nullptr};
    std::atomic<plat::WindowHandle> notifyWindow_{0};

    std::array<int, kPorts> inDevice_{};
    std::array<int, kPorts> outDevice_{};
    std::array<bool, kPorts> inUsed_{};
    std::array<bool, kPorts> outUsed_{};

    // Built by StartAudio while the stream is stopped; read by the output thread.
    Routing in_;
    Routing out_;
    std::array<int, kPorts> outOrder_{};
    std::array<IdlePair, kPorts * 4> idle_{};
    int idleCount_ = 0;

    MGSignal scratchLeft_;
    MGSignal scratchRight_;

    // Output thread, and the meter snapshot under the stream lock.
    float meters_[kMeters][2] = {};
    float blockPeaks_[kMeters][2] = {};
    std::array<HistoryEntry, kHistory> history_{};
    int historyWrite_ = 0;
    int historyRead_ = 0;
    int historyCountdown_ = kBlocksPerHistoryEntry;

    std::atomic<bool> dropoutSeen_{false};

    // External sync, output thread only.
    bool following_ = false;
    double syncRate_ = 0.0;  // ticks per frame at the end of the last buffer
    std::vector<double> blockTempo_;  // sized by StartAudio
    bool scheduleValid_ = false;
};
