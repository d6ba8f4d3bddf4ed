/*
 * Connects the ports of a patch to wave devices and runs the document block by block, with level
 * metering and external MIDI clock. StartAudio reads the ports in use from the pool, turns them
 * into slots, channel offsets and an output order, and then starts the stream, so these tables
 * change only while no buffer is processed. For each buffer the stream calls ProcessBuffer, which
 * takes the graph locks, lets FollowSync plan one tempo per block, and has ProcessBlocks read
 * inputs, run the patch and write outputs. Meters pass through a timed history to
 * GetMeterSnapshot, which reads it under the stream lock.
 */
#include "core/engine/RealTimeEng.h"

#include <algorithm>
#include <cmath>
#include <climits>
#include <cstring>
#include <string>

#include "core/document/GraphLocks.h"
#include "core/document/SWDocument.h"
#include "core/engine/PcmSample.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWMidiControlServer.h"
#include "core/patch/SWSoundIn.h"
#include "platform/registry/Registry.h"
#include "platform/sync/Clock.h"

namespace {

const char* const kWaveKey = "\\Software\\Hollowmere\\Sablewire\\0.8\\WaveStream";
const char* const kMidiKey = "\\Software\\Hollowmere\\Sablewire\\0.8\\MidiAndSync";

// Applied once per block to the last meter value: after a peak of 0.8 and then silence the meter
// shows 0.476, then 0.283.
constexpr float kMeterDecay = 0.5952381f;
constexpr double kMsPerBlock = MGBlockSize * 1000.0 / MGSampleRate;
// The clock rate a scheduled tempo stands for (not 44100: the following stays a
// little behind and is put right at the next buffer).
constexpr double kSyncRateBase = 44011.0;
// The buffer sizes the settings offer; a stored size is held to one of them.
constexpr int kMinBufferBytes = 2048;
constexpr int kMaxBufferBytes = 65536;

// Rounds down to a power of two between the limits: 5000 bytes become 4096, because the next
// doubling, 8192, would exceed the request. Zero and negative values give the minimum.
int storedBufferSize(int bytes) {
    if (bytes <= kMinBufferBytes) return kMinBufferBytes;
    if (bytes >= kMaxBufferBytes) return kMaxBufferBytes;
    int size = kMinBufferBytes;
    while (size * 2 <= bytes) size *= 2;
    return size;
}

// A count outside 2 to 8 becomes 4 and not the nearest limit, so both 1 and 100 give 4.
int storedBufferCount(int count) { return count < 2 || count > 8 ? 4 : count; }

// A device's channels counted in whole stereo pairs.
int pairedChannels(int channels) { return std::max(2, channels & ~1); }

// Signed distance on a 32-bit millisecond clock that wraps. The unsigned subtraction keeps it
// right across the wrap: from 0x7FFFFFFA to 0x80000004 is 10 ms. It holds while the two times are
// less than 2^31 ms apart; comparing them directly would fail at the wrap.
std::int32_t msBetween(std::int32_t later, std::int32_t earlier) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(later) - static_cast<std::uint32_t>(earlier));
}

}  // namespace

TRealTimeEngine::TRealTimeEngine(plat::WaveBackend* wave, plat::MidiBackend* midi)
    : stream_(std::make_unique<KWWaveStream>(wave)) {
    // Port 0 of each direction plays on the first device when there is one.
    if (stream_->InputDeviceNames().size() > 1) inDevice_[0] = 1;
    if (stream_->OutputDeviceNames().size() > 1) outDevice_[0] = 1;
    // Until StartAudio has routed the ports, no port has a slot; a zero here would mean the first
    // device.
    in_.slot.fill(-1);
    out_.slot.fill(-1);
    for (int p = 0; p < kPorts; ++p) outOrder_[p] = p;
    // The stream keeps calling this object, so the engine must stay at one address; its copy
    // operations are deleted.
    stream_->SetBufferClosure<&TRealTimeEngine::ProcessBuffer>(this);
    controllers_ = std::make_unique<KWMidiIn>(midi);
    sync_ = std::make_unique<KWMidiIn>(midi);
    // Must come last: it checks stored indices against the stream's device lists and sets the
    // device of both MIDI inputs.
    LoadSettings();
}

// The stream is stopped first, so that no buffer is being processed while the file thread, the
// sync source and the MIDI handler are taken away.
TRealTimeEngine::~TRealTimeEngine() {
    try {
        stream_->StopStream();
    } catch (...) {
        // Closing at exit: nobody is left to tell.
    }
    UseFileThread(false);
    SaveSettings();
    syncSource_.store(nullptr, std::memory_order_release);
    controllers_->SetChannelMessageHandler(nullptr, nullptr);
}

// ---------------------------------------------------------------------------
// Devices per port and routing

int TRealTimeEngine::InDevice(int port) const { return port >= 0 && port < kPorts ? inDevice_[port] : 0; }
int TRealTimeEngine::OutDevice(int port) const { return port >= 0 && port < kPorts ? outDevice_[port] : 0; }

// Only stores the choice; a running stream keeps its routing until StartAudio runs again. Index 0
// is the list's entry for no device, so an index outside the list falls back to it.
void TRealTimeEngine::SetInDevice(int port, int index) {
    if (port < 0 || port >= kPorts) return;
    inDevice_[port] = index > 0 && index < static_cast<int>(stream_->InputDeviceNames().size()) ? index : 0;
}

void TRealTimeEngine::SetOutDevice(int port, int index) {
    if (port < 0 || port >= kPorts) return;
    outDevice_[port] = index > 0 && index < static_cast<int>(stream_->OutputDeviceNames().size()) ? index : 0;
}

// Asks the pool afresh instead of using outUsed_, which dates from the last StartAudio, so the
// answer is also current while audio is off.
int TRealTimeEngine::OutputPortWithoutDevice() const {
    std::array<bool, kPorts> in{}, out{};
    RecordPortsInUse(in, out);
    const int listed = static_cast<int>(stream_->OutputDeviceNames().size());
    for (int p = 0; p < kPorts; ++p)
        if (out[p] && (outDevice_[p] <= 0 || outDevice_[p] >= listed)) return p;
    return -1;
}

void TRealTimeEngine::RecordPortsInUse(std::array<bool, kPorts>& in, std::array<bool, kPorts>& out) const {
    const SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
    for (int p = 0; p < kPorts; ++p) {
        in[p] = pool.IsInputPortInUse(p);
        out[p] = pool.IsOutputPortInUse(p);
    }
    // SoundIn uses its port only while it reads the device rather than a file.
    const SWSoundIn* soundIn = pool.GetSoundIn();
    // Replaces the pool's plain answer for port 0 from the loop above, so a SoundIn playing a file
    // does not cause an input device to be opened.
    in[0] = soundIn && soundIn->ReadsDevice();
}

// Works in two passes over the ports. Offsets are given to every port with a listed device, used
// or not, so a port keeps its channel pair when another one comes into use. Slots are given only
// to used ports, so a device that no used port needs is not opened.
void TRealTimeEngine::Route(const std::array<int, kPorts>& devices, const std::array<bool, kPorts>& used,
                            const KWWaveStream& stream, bool input, Routing& r) {
    const int listed = static_cast<int>(input ? stream.InputDeviceNames().size() : stream.OutputDeviceNames().size());
    // Channel offsets: the ports on one device take its stereo pairs in port order,
    // starting again at the first when they run out.
    std::vector<int> lastOffset(static_cast<std::size_t>(listed), -1);
    for (int p = 0; p < kPorts; ++p) {
        const int d = devices[p];
        r.offset[p] = 0;
        if (d <= 0 || d >= listed) continue;
        const int channels =
            pairedChannels(input ? stream.GetInputDeviceChannelCount(d) : stream.GetOutputDeviceChannelCount(d));
        int& last = lastOffset[static_cast<std::size_t>(d)];
        // On a device with 4 channels the ports get offsets 0, 2, 0 and so on; on a stereo device
        // all of them get 0 and are mixed together.
        last = last < 0 ? 0 : (last + 2) % channels;
        r.offset[p] = last;
    }
    // Slots: one per device that a port in use plays on, in order of first use.
    std::vector<int> slotOf(static_cast<std::size_t>(listed), -1);
    r.slots = 0;
    for (int p = 0; p < kPorts; ++p) {
        const int d = devices[p];
        r.slot[p] = -1;
        if (d <= 0 || d >= listed || !used[p]) continue;
        int& s = slotOf[static_cast<std::size_t>(d)];
        // Each new slot needs a used port of its own, so there are at most kPorts slots and the
        // arrays cannot overflow.
        if (s < 0) {
            s = r.slots++;
            r.slotDevice[s] = d;
            r.slotChannels[s] = 0;
        }
        r.slot[p] = s;
        // The device is opened only as wide as its highest used pair: one used port at offset 4
        // asks for 6 channels, even if the device has 8.
        r.slotChannels[s] = std::max(r.slotChannels[s], r.offset[p] + 2);
    }
}

// WriteOutputs relies on this order: it takes neighbours on the same pair as one group and stops
// at the first unused port. With ports 0, 1 and 2 in use, and 0 and 2 on one pair, the order
// begins 0, 2, 1.
void TRealTimeEngine::BuildOutputOrder() {
    // The ports in use first, those sharing a channel pair next to each other.
    std::array<bool, kPorts> taken{};
    int n = 0;
    for (int p = 0; p < kPorts; ++p) {
        if (!outUsed_[p] || taken[p]) continue;
        taken[p] = true;
        outOrder_[n++] = p;
        if (out_.slot[p] < 0) continue;  // a port without a device shares nothing
        for (int q = p + 1; q < kPorts; ++q)
            if (outUsed_[q] && !taken[q] && out_.slot[q] == out_.slot[p] && out_.offset[q] == out_.offset[p]) {
                taken[q] = true;
                outOrder_[n++] = q;
            }
    }
    for (int p = 0; p < kPorts; ++p)
        if (!outUsed_[p]) outOrder_[n++] = p;

    // Stereo pairs of a device that no port plays on are kept silent.
    idleCount_ = 0;
    // A slot exists only because a used port plays on it, so a slot of two channels has no idle
    // pair. With 6 channels and ports at offsets 0 and 4, the pair at channel 2 is recorded as
    // idle.
    for (int s = 0; s < out_.slots; ++s) {
        if (out_.slotChannels[s] <= 2) continue;
        for (int c = 0; c < out_.slotChannels[s]; c += 2) {
            bool used = false;
            for (int p = 0; p < kPorts; ++p) used = used || (outUsed_[p] && out_.slot[p] == s && out_.offset[p] == c);
            if (!used) idle_[idleCount_++] = IdlePair{s, c};
        }
    }
}

// Also serves as a restart. The routing tables are rebuilt without a lock, which is possible only
// because the stream has been stopped first. audioEnabled_ stays false until the end, so an
// exception on the way leaves audio off.
void TRealTimeEngine::StartAudio() {
    audioEnabled_ = false;
    // Stopped once and configured while stopped: each setter alone would restart it.
    if (stream_->Active()) stream_->StopStream();
    RecordPortsInUse(inUsed_, outUsed_);
    Route(inDevice_, inUsed_, *stream_, true, in_);
    Route(outDevice_, outUsed_, *stream_, false, out_);
    // All slots are set, not only those in use; otherwise a device from the previous routing would
    // be opened again.
    for (int s = 0; s < kPorts; ++s) {
        stream_->SetInputDevices(s, s < in_.slots ? in_.slotDevice[s] : 0);
        stream_->SetInputDeviceChannels(s, s < in_.slots ? in_.slotChannels[s] : 2);
        stream_->SetOutputDevices(s, s < out_.slots ? out_.slotDevice[s] : 0);
        stream_->SetOutputDeviceChannels(s, s < out_.slots ? out_.slotChannels[s] : 2);
    }
    BuildOutputOrder();

    // One tempo per block of an output buffer, at 4 bytes per frame of 16-bit stereo. It is
    // allocated here so that the output thread does not have to; FollowSync makes no schedule for
    // a buffer with more blocks than this.
    blockTempo_.assign(static_cast<std::size_t>(std::max(1, stream_->OutputBufferSize() / 4 / int(MGBlockSize))), 0.0);
    following_ = false;
    syncRate_ = 0.0;
    std::memset(meters_, 0, sizeof meters_);
    history_.fill(HistoryEntry{});
    // Equal indices mean that nothing is waiting, so a snapshot returns the zeroed entry 0 until
    // the first history entry has been written and is due.
    historyWrite_ = historyRead_ = 0;
    historyCountdown_ = kBlocksPerHistoryEntry;

    if (out_.slots > 0) {
        // No block runs yet: a file SoundIn was told to play meanwhile is ready for the first.
        if (SWSoundIn* in = SWIOContraptionPool::Instance().GetSoundIn()) in->StartAskedPlay();
        // Set before the stream starts, as the first block may be processed before StartStream
        // returns.
        UseFileThread(true);
        try {
            stream_->StartStream();
        } catch (...) {
            UseFileThread(false);
            throw;
        }
    } else {
        UseFileThread(false);
    }
    // Audio counts as enabled even when no output port has a device and no stream runs.
    // UpdateAudioPorts can then start the stream once a port that has a device comes into use.
    audioEnabled_ = true;
}

// The file thread is given up only after the stream has stopped, since blocks may hand it work
// until then; this also happens when stopping fails.
void TRealTimeEngine::StopAudio() {
    audioEnabled_ = false;
    try {
        stream_->StopStream();
    } catch (...) {
        UseFileThread(false);
        throw;
    }
    UseFileThread(false);
}

// Clears the pool's file thread only if it is this engine's own, so a thread set by somebody else
// stays in place.
void TRealTimeEngine::UseFileThread(bool use) {
    SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
    if (use)
        pool.SetFileThread(&fileThread_);
    else if (pool.GetFileThread() == &fileThread_)
        pool.SetFileThread(nullptr);
    fileThread_.MakeCurrent(use);
}

// Compares the ports in use with those of the last StartAudio and restarts only on a difference,
// as a restart interrupts the sound and clears the meters. A changed device choice alone is not
// noticed here.
void TRealTimeEngine::UpdateAudioPorts() {
    if (!audioEnabled_) return;
    std::array<bool, kPorts> in{}, out{};
    RecordPortsInUse(in, out);
    if (in != inUsed_ || out != outUsed_) StartAudio();
}

bool TRealTimeEngine::HasSoundOut() const { return SWIOContraptionPool::Instance().IsOutputPortInUse(0); }

// ---------------------------------------------------------------------------
// MIDI

bool TRealTimeEngine::SameMidiDevice() const { return controllers_->DeviceIndex() == sync_->DeviceIndex(); }

// Both uses are switched off before the indices change, because whether they share one input
// depends on the indices being equal. Each is then enabled again only if it was on before, and
// stays off if its device cannot be opened.
void TRealTimeEngine::SetMidiDevices(int controllersDevice, int syncDevice) {
    const bool controllersOn = midiControllersEnabled_;
    const bool chaseOn = chaseSyncEnabled_;
    DisableMidiControllers();
    DisableChaseSync();
    controllers_->SetDeviceIndex(controllersDevice);
    sync_->SetDeviceIndex(syncDevice);
    if (controllersOn) EnableMidiControllers();
    if (chaseOn) EnableChaseSync();
}

bool TRealTimeEngine::CanEnableMidiControllers() const {
    return controllers_->DeviceCount() > 0 && controllers_->DeviceIndex() != -1;
}

bool TRealTimeEngine::CanChaseSync() const { return sync_->DeviceCount() > 0 && sync_->DeviceIndex() != -1; }

bool TRealTimeEngine::EnableMidiControllers() {
    if (midiControllersEnabled_) return true;
    if (!CanEnableMidiControllers()) return false;
    // The handler is in place before the input opens, so the first message already has a receiver;
    // it is removed again if opening fails.
    controllers_->SetChannelMessageHandler(&SWMidiControlServer::HandleChannelMessage, &SWMidiControlServer::Instance());
    if (!controllers_->Open()) {
        controllers_->SetChannelMessageHandler(nullptr, nullptr);
        return false;
    }
    midiControllersEnabled_ = true;
    return true;
}

// With a shared device the input may still serve as clock source. Then only the channel messages
// are cut off here, and DisableChaseSync closes the input later.
void TRealTimeEngine::DisableMidiControllers() {
    if (!midiControllersEnabled_) return;
    midiControllersEnabled_ = false;
    controllers_->SetChannelMessageHandler(nullptr, nullptr);
    // The input stays open while it also brings the external clock.
    if (syncSource_.load(std::memory_order_acquire) != controllers_.get()) controllers_->Close();
}

bool TRealTimeEngine::EnableChaseSync() {
    if (chaseSyncEnabled_) return true;
    if (!CanChaseSync()) return false;
    // One device cannot be opened twice: the controllers input brings its clock too.
    KWMidiIn& source = SameMidiDevice() ? *controllers_ : *sync_;
    if (!source.Open()) return false;
    // Published only after the input has opened, since the output thread may pick up the pointer
    // with its next buffer.
    syncSource_.store(&source, std::memory_order_release);
    chaseSyncEnabled_ = true;
    return true;
}

void TRealTimeEngine::DisableChaseSync() {
    if (!chaseSyncEnabled_) return;
    chaseSyncEnabled_ = false;
    // The source is withdrawn before it is closed, so later buffers no longer find it. A shared
    // input stays open while the controllers still use it.
    KWMidiIn* source = syncSource_.exchange(nullptr, std::memory_order_acq_rel);
    if (source && !(source == controllers_.get() && midiControllersEnabled_)) source->Close();
}

void TRealTimeEngine::Post(unsigned message) const {
    plat::Posting().Post(notifyWindow_.load(std::memory_order_acquire), message, 0, 0);
}

// ---------------------------------------------------------------------------
// Meters

TRealTimeEngine::MeterSnapshot TRealTimeEngine::GetMeterSnapshot() {
    MeterSnapshot snap;
    // The caller may already hold the stream lock; then it is neither taken again nor released
    // here.
    const bool wasLocked = stream_->Locked();
    if (!wasLocked) stream_->Lock();
    const auto now = static_cast<std::int32_t>(plat::NowMs());
    // Blocks are computed ahead of being heard, so the reader advances only over entries whose
    // time has come and stops at the first later one. The last entry reached stays current, and
    // repeated calls return it until the next is due.
    while (historyRead_ != historyWrite_) {
        const int next = (historyRead_ + 1) % kHistory;
        if (msBetween(history_[next].time, now) > 0) break;  // not heard yet
        historyRead_ = next;
    }
    const HistoryEntry& e = history_[historyRead_];
    std::memcpy(snap.peaks, e.peaks, sizeof snap.peaks);
    snap.position = e.position;
    snap.time = e.time;
    if (!wasLocked) stream_->Unlock();
    return snap;
}

// ---------------------------------------------------------------------------
// The buffer closure (output thread, stream lock held)

void TRealTimeEngine::WriteOutputPort(std::int16_t* buffer, int stride, const MGSignal& left, const MGSignal& right,
                                      float& leftPeak, float& rightPeak) {
    // Peaks are taken from the converted samples, so an overloaded signal reads 32767/32768, just
    // below 1, however far it exceeds full scale.
    int lmax = 0, rmax = 0;
    const float* l = left.Data();
    const float* r = right.Data();
    for (unsigned f = 0; f < MGBlockSize; ++f, buffer += stride) {
        const std::int16_t a = SWPcmFromSample(l[f]);
        const std::int16_t b = SWPcmFromSample(r[f]);
        buffer[0] = a;
        buffer[1] = b;
        lmax = std::max(lmax, std::abs(static_cast<int>(a)));
        rmax = std::max(rmax, std::abs(static_cast<int>(b)));
    }
    leftPeak = static_cast<float>(lmax) * (1.0f / 32768.0f);
    rightPeak = static_cast<float>(rmax) * (1.0f / 32768.0f);
}

void TRealTimeEngine::ReadInputPort(const std::int16_t* buffer, int stride, MGSignal& left, MGSignal& right,
                                    float& leftPeak, float& rightPeak) {
    int lmax = 0, rmax = 0;
    float* l = left.Data();
    float* r = right.Data();
    for (unsigned f = 0; f < MGBlockSize; ++f, buffer += stride) {
        l[f] = SWSampleFromPcm(buffer[0]);
        r[f] = SWSampleFromPcm(buffer[1]);
        // Widened to int before taking the magnitude: -32768 has no positive 16-bit counterpart.
        // It gives a peak of exactly 1.
        lmax = std::max(lmax, std::abs(static_cast<int>(buffer[0])));
        rmax = std::max(rmax, std::abs(static_cast<int>(buffer[1])));
    }
    leftPeak = static_cast<float>(lmax) * (1.0f / 32768.0f);
    rightPeak = static_cast<float>(rmax) * (1.0f / 32768.0f);
}

// Every part of the output buffers must be written on each call: computed blocks, channel pairs
// without a port, and the frames left over after the last whole block. Whatever is skipped would
// play the buffer's former content.
void TRealTimeEngine::ProcessBuffer(KWWaveStream& stream, const std::int16_t* const* input,
                                    std::int16_t* const* output, int frames, std::int32_t timeMs) {
    // Once the flag is set, the two sources are not asked again until TakeDropoutFlag has cleared
    // it.
    if (!dropoutSeen_.load(std::memory_order_relaxed) && (stream.TakeDropouts() || fileThread_.TakeDropouts() > 0))
        dropoutSeen_.store(true, std::memory_order_release);

    const int blocks = frames / static_cast<int>(MGBlockSize);
    const int computed = blocks * static_cast<int>(MGBlockSize);
    if (SWDocument* doc = SWDocument::Instance()) {
        // Held for the whole buffer, so the clock changes in FollowSync and all the blocks see the
        // same graph.
        SWGraphLocks locks(doc->GetContext());
        FollowSync(*doc, timeMs, frames);
        ProcessBlocks(*doc, input, output, blocks, timeMs);
    } else {
        for (int s = 0; s < out_.slots; ++s)
            if (output[s])
                std::memset(output[s], 0, sizeof(std::int16_t) * static_cast<std::size_t>(computed) * out_.slotChannels[s]);
    }
    // Covers all frames, including those after the last whole block. These pairs belong to no
    // port, so WriteOutputs never reaches them.
    for (int i = 0; i < idleCount_; ++i) {
        std::int16_t* o = output[idle_[i].slot];
        if (!o) continue;
        const int stride = out_.slotChannels[idle_[i].slot];
        for (int f = 0; f < frames; ++f) o[f * stride + idle_[i].channel] = o[f * stride + idle_[i].channel + 1] = 0;
    }
    // Frames after the last whole block are not computed: they stay silent rather than
    // repeat what the buffer held before.
    if (computed < frames)
        for (int s = 0; s < out_.slots; ++s)
            if (output[s])
                std::memset(output[s] + static_cast<std::size_t>(computed) * out_.slotChannels[s], 0,
                            sizeof(std::int16_t) * static_cast<std::size_t>(frames - computed) * out_.slotChannels[s]);
}

// For each block the order is inputs, tempo, patch, outputs, meters: the patch needs this block's
// input and tempo, and the outputs need what it has just computed.
void TRealTimeEngine::ProcessBlocks(SWDocument& doc, const std::int16_t* const* input, std::int16_t* const* output,
                                    int blocks, std::int32_t t0) {
    SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
    MGDynSigContext& context = doc.GetContext();
    for (int b = 0; b < blocks; ++b) {
        // A port that delivers nothing in this block counts as silent, and its meter falls.
        std::memset(blockPeaks_, 0, sizeof blockPeaks_);

        // Port 0 is handled apart because SoundIn can also play a file. It is therefore called
        // even without a device buffer, with a null pointer.
        if (SWSoundIn* soundIn = pool.GetSoundIn()) {
            const int s = in_.slot[0];
            const std::int16_t* device = nullptr;
            int stride = 2;
            if (s >= 0 && input[s]) {
                stride = in_.slotChannels[s];
                device = input[s] + static_cast<std::size_t>(b) * MGBlockSize * stride;
            }
            soundIn->PullBlock(device, in_.offset[0], stride, blockPeaks_[0][0], blockPeaks_[0][1]);
        }
        for (int k = 1; k < kPorts; ++k) {
            MGSignal* l = nullptr;
            MGSignal* r = nullptr;
            if (!pool.GetInputPortBuffers(k, l, r)) continue;
            const int s = in_.slot[k];
            if (s < 0 || !input[s]) {
                // Without this the patch would go on hearing the last block that was read.
                l->Fill(0.0f);
                r->Fill(0.0f);
                continue;
            }
            const int stride = in_.slotChannels[s];
            ReadInputPort(input[s] + static_cast<std::size_t>(b) * MGBlockSize * stride + in_.offset[k], stride, *l,
                          *r, blockPeaks_[k][0], blockPeaks_[k][1]);
        }

        // Without a valid schedule the context keeps the tempo it had.
        if (following_ && scheduleValid_) context.SetTempo(blockTempo_[static_cast<std::size_t>(b)]);
        doc.ProcessBlock();
        WriteOutputs(output, b);

        // A rise shows at once and a fall is gradual: the meter takes the larger of its decayed
        // value and the new peak.
        for (int m = 0; m < kMeters; ++m)
            for (int c = 0; c < 2; ++c) meters_[m][c] = std::max(meters_[m][c] * kMeterDecay, blockPeaks_[m][c]);

        // One entry for every 8 blocks. Since it stores the decaying meters and not this block's
        // peaks, a peak in one of the seven blocks before still shows, reduced.
        if (--historyCountdown_ == 0) {
            historyCountdown_ = kBlocksPerHistoryEntry;
            historyWrite_ = (historyWrite_ + 1) % kHistory;
            HistoryEntry& e = history_[historyWrite_];
            std::memcpy(e.peaks, meters_, sizeof e.peaks);
            const double position = context.GetClockPosition();
            // Converting a double that does not fit an int is undefined, so a position that is not
            // finite or too large is stored as 0.
            e.position = std::isfinite(position) && std::fabs(position) < INT_MAX ? static_cast<int>(position) : 0;
            // Goes through 64 bits because t0 plus the block's offset can pass the 32-bit limit;
            // the time then wraps as msBetween expects.
            e.time = static_cast<std::int32_t>(static_cast<std::int64_t>(t0 + b * kMsPerBlock));
        }
    }
}

// Handles the ports in groups that share a slot and an offset, following outOrder_. Writing them
// one by one would let the last port overwrite the others.
void TRealTimeEngine::WriteOutputs(std::int16_t* const* output, int block) {
    const SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
    int i = 0;
    while (i < kPorts && outUsed_[outOrder_[i]]) {
        const int p = outOrder_[i];
        const int s = out_.slot[p];
        if (s < 0 || !output[s]) {
            // A port without a device writes nowhere.
            ++i;
            continue;
        }
        int end = i + 1;
        while (end < kPorts && outUsed_[outOrder_[end]] && out_.slot[outOrder_[end]] == s &&
               out_.offset[outOrder_[end]] == out_.offset[p])
            ++end;

        const int stride = out_.slotChannels[s];
        std::int16_t* dst = output[s] + static_cast<std::size_t>(block) * MGBlockSize * stride + out_.offset[p];
        const MGSignal* left = nullptr;
        const MGSignal* right = nullptr;
        int sources = 0;
        // Indexed by the position in outOrder_, not by port number.
        bool fed[kPorts] = {};  // the ports of the group that had signals
        for (int j = i; j < end; ++j) {
            const MGSignal* l;
            const MGSignal* r;
            if (!pool.GetOutputPortBuffers(outOrder_[j], l, r)) continue;
            fed[j] = true;
            // Ports on one channel pair are summed before the one conversion.
            if (sources == 0) {
                left = l;
                right = r;
            } else {
                // Copied only when a second source turns up: a single one is converted directly,
                // and the ports' own signals must not be changed by the summing.
                if (sources == 1) {
                    scratchLeft_.Copy(*left);
                    scratchRight_.Copy(*right);
                    left = &scratchLeft_;
                    right = &scratchRight_;
                }
                scratchLeft_.Add(*l);
                scratchRight_.Add(*r);
            }
            ++sources;
        }
        float lp = 0.0f, rp = 0.0f;
        if (sources > 0) {
            WriteOutputPort(dst, stride, *left, *right, lp, rp);
        } else {
            // The group's ports are in use but none of them supplied signals, so the pair is
            // silenced.
            for (unsigned f = 0; f < MGBlockSize; ++f) dst[f * stride] = dst[f * stride + 1] = 0;
        }
        // Each port that supplied signals shows the peak of the sum, not of its own part. Output
        // meters follow the input ones, so output port 3 is meter 11.
        for (int j = i; j < end; ++j) {
            if (!fed[j]) continue;
            blockPeaks_[kPorts + outOrder_[j]][0] = lp;
            blockPeaks_[kPorts + outOrder_[j]][1] = rp;
        }
        i = end;
    }
}

// ---------------------------------------------------------------------------
// External sync (output thread)

void TRealTimeEngine::FollowSync(SWDocument& doc, std::int32_t t0, int frames) {
    // Cleared first, so that each early return below leaves the blocks without a schedule.
    scheduleValid_ = false;
    KWMidiIn* source = syncSource_.load(std::memory_order_acquire);
    if (!source || !source->IsOpen()) {
        // When the source is gone the following ends, but the document's clock runs on and no
        // message is posted, unlike when the external clock stops.
        following_ = false;
        return;
    }
    double bpm = 0.0;
    int position = 0, reserved = 0, clockTime = 0;
    const bool running = source->GetSyncState(bpm, position, reserved, clockTime);
    // A tempo that is no tempo changes nothing.
    if (!std::isfinite(bpm) || !(bpm > 0.0)) return;

    MGDynSigContext& context = doc.GetContext();
    // MIDI clock has 24 ticks per quarter note: 120 bpm is 48 ticks a second, or 0.048 per
    // millisecond.
    const double ticksPerMs = bpm * 0.0004;
    const double sinceClock = msBetween(t0, clockTime);
    const double nominal = bpm * 24.0 / 60.0 / MGSampleRate;  // ticks per frame
    if (running && !following_) {
        following_ = true;
        context.StartClock();
        Post(kClockStartedMessage);
        // Brings the last received position forward to the start of this buffer: 10 ms after the
        // clock time at 120 bpm, that is 0.48 ticks further.
        context.SetClockPosition(sinceClock * ticksPerMs + position);
        syncRate_ = nominal;
    } else if (!running && following_) {
        following_ = false;
        context.StopClock();
        Post(kClockStoppedMessage);
    }
    if (!following_) return;

    const int blocks = frames / static_cast<int>(MGBlockSize);
    if (blocks <= 0 || blocks > static_cast<int>(blockTempo_.size())) return;
    // Aiming at the end of the buffer spreads the correction over all its blocks, so the clock
    // does not step.
    const double target = (sinceClock + frames / (MGSampleRate / 1000.0)) * ticksPerMs + position;  // at the end of the buffer
    double current = context.GetClockPosition();
    const double rate = (target - current) / frames;
    // The average rate needed must lie between half and twice the nominal one. Written as a
    // negation, so that a rate that is not a number also leads to the jump. After a jump the
    // distance left is what the nominal rate covers in this buffer.
    if (!(rate <= 2.0 * nominal && rate >= 0.5 * nominal)) {
        // Too far off to catch up smoothly: jump.
        context.SetClockPosition(sinceClock * ticksPerMs + position);
        context.SetTempo(nominal * kSyncRateBase * 60.0 / 24.0);
        current = context.GetClockPosition();
        syncRate_ = nominal;
    }
    if (!(syncRate_ > 0.0)) syncRate_ = nominal;

    // Each block's rate: a straight line from the rate the clock runs at to the nominal
    // one at the last block, plus a bump (zero at both ends) sized so that the blocks
    // together travel to the target.
    const double ticksPerBlock = (target - current) / MGBlockSize;
    const double r0 = syncRate_;
    double lineSum = 0.0, bumpSum = 0.0;
    for (int b = 0; b < blocks; ++b) {
        lineSum += r0 + (nominal - r0) * (b + 1) / blocks;
        // With 4 blocks the weights are 3, 4, 3 and 0, together 10. If the line gives 1 for each
        // block but 4.2 is needed, the bump is 0.02 and the rates become 1.06, 1.08, 1.06 and 1.
        bumpSum += static_cast<double>(b + 1) * (blocks - 1 - b);
    }
    const double bump = bumpSum > 0.0 ? (ticksPerBlock - lineSum) / bumpSum : 0.0;
    for (int b = 0; b < blocks; ++b) {
        // A single block has a bump weight of 0 and could not be corrected that way, so it takes
        // the whole distance itself.
        double r = blocks == 1 ? ticksPerBlock
                               : r0 + (nominal - r0) * (b + 1) / blocks + bump * (b + 1) * (blocks - 1 - b);
        // What the limits cut off is not lost: the next buffer measures the distance to its target
        // anew.
        r = std::clamp(r, 0.5 * nominal, 2.0 * nominal);
        // Turns ticks per frame back into bpm. At 44100 frames a second, a nominal 120 bpm becomes
        // about 119.76.
        blockTempo_[static_cast<std::size_t>(b)] = r * kSyncRateBase * 60.0 / 24.0;
    }
    // The next line starts where this one ended, so a changed external tempo is approached
    // gradually over the next buffer.
    syncRate_ = nominal;
    scheduleValid_ = true;
}

// ---------------------------------------------------------------------------
// Settings

void TRealTimeEngine::LoadSettings() {
    plat::SettingsStore& st = plat::Settings();
    const auto user = plat::RegRoot::CurrentUser;
    // Without the key, the defaults set by the constructor and the stream stay. A single missing
    // value falls back to the current one in the same way.
    if (st.KeyExists(user, kWaveKey)) {
        const int inListed = static_cast<int>(stream_->InputDeviceNames().size());
        const int outListed = static_cast<int>(stream_->OutputDeviceNames().size());
        for (int p = 0; p < kPorts; ++p) {
            const int in = st.ReadInteger(user, kWaveKey, "InDevice" + std::to_string(p), inDevice_[p]);
            inDevice_[p] = in < 0 || in >= inListed ? 0 : in;
            const int out = st.ReadInteger(user, kWaveKey, "OutDevice" + std::to_string(p), outDevice_[p]);
            outDevice_[p] = out < 0 || out >= outListed ? 0 : out;
        }
        const int inSize = storedBufferSize(st.ReadInteger(user, kWaveKey, "InputBufferSize", stream_->InputBufferSize()));
        const int inCount =
            storedBufferCount(st.ReadInteger(user, kWaveKey, "InputBufferCount", stream_->InputBufferCount()));
        const int outSize =
            storedBufferSize(st.ReadInteger(user, kWaveKey, "OutputBufferSize", stream_->OutputBufferSize()));
        const int outCount =
            storedBufferCount(st.ReadInteger(user, kWaveKey, "OutputBufferCount", stream_->OutputBufferCount()));
        stream_->SetOutputBuffers(outCount, outSize);
        // Input buffers are never smaller than output ones: stored sizes of 2048 for input and
        // 8192 for output give 8192 for both.
        stream_->SetInputBuffers(inCount, std::max(inSize, outSize));
        stream_->SetOverdrive(st.ReadBool(user, kWaveKey, "Overdrive", stream_->Overdrive()));
    }
    if (st.KeyExists(user, kMidiKey)) {
        // An index below -1 means none, while one past the end of the list is ignored and leaves
        // the input's current choice.
        auto choose = [&](KWMidiIn& input, const char* name) {
            int index = st.ReadInteger(user, kMidiKey, name, input.DeviceIndex());
            if (index < -1) index = -1;
            if (index < input.DeviceCount()) input.SetDeviceIndex(index);
        };
        choose(*controllers_, "ControllersDevice");
        choose(*sync_, "SyncInDevice");
    }
}

// The value names must match those in LoadSettings. Buffer and MIDI settings are written in every
// case, the wave device choices only for a direction that lists a device.
void TRealTimeEngine::SaveSettings() const {
    plat::SettingsStore& st = plat::Settings();
    plat::SettingsBatch batch(st);
    const auto user = plat::RegRoot::CurrentUser;
    // Without any device listed there was nothing to choose: storing "(None)"
    // would silence a device that appears later, so what was stored stays.
    const bool inListed = stream_->InputDeviceNames().size() > 1;
    // Entry 0 of the list stands for no device, so only a size above 1 means that there is a real
    // one.
    const bool outListed = stream_->OutputDeviceNames().size() > 1;
    for (int p = 0; p < kPorts; ++p) {
        if (inListed) st.WriteInteger(user, kWaveKey, "InDevice" + std::to_string(p), inDevice_[p]);
        if (outListed) st.WriteInteger(user, kWaveKey, "OutDevice" + std::to_string(p), outDevice_[p]);
    }
    st.WriteInteger(user, kWaveKey, "InputBufferSize", stream_->InputBufferSize());
    st.WriteInteger(user, kWaveKey, "InputBufferCount", stream_->InputBufferCount());
    st.WriteInteger(user, kWaveKey, "OutputBufferSize", stream_->OutputBufferSize());
    st.WriteInteger(user, kWaveKey, "OutputBufferCount", stream_->OutputBufferCount());
    st.WriteBool(user, kWaveKey, "Overdrive", stream_->Overdrive());
    st.WriteInteger(user, kMidiKey, "ControllersDevice", controllers_->DeviceIndex());
    st.WriteInteger(user, kMidiKey, "SyncInDevice", sync_->DeviceIndex());
}
