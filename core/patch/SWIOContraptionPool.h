#pragma once
// The pool of I/O processors: one per port, eight input ports (0 SoundIn, 1..7 AuxIn)
// and eight output ports (0 SoundOut, 1..7 AuxOut). Each is made on its first claim,
// claimed by at most one contraption at a time, and kept for the next claim when it is
// released. The engine and the export reach the ports' signals through it.
//
// Claims and releases run inside the document's locked graph operations; the engine
// reads the pool under the same locks, so no field needs more than that.
#include <array>
#include <memory>

#include "core/signal/MGSignal.h"

class SWAuxIn;
class SWAuxOut;
class SWFileThread;
class SWSoundIn;
class SWSoundOut;

class SWIOContraptionPool {
public:
    static constexpr int kPorts = 8;

    // The single pool. It exists for the whole run (asking for it never allocates
    // after the first time); DestroyInstance deletes its processors.
    static SWIOContraptionPool& Instance();
    // Deletes every pooled processor (the document's destruction). A later claim
    // makes new ones.
    static void DestroyInstance();

    ~SWIOContraptionPool();
    SWIOContraptionPool(const SWIOContraptionPool&) = delete;
    SWIOContraptionPool& operator=(const SWIOContraptionPool&) = delete;

    // None when the port is claimed already (or k is not 1..7).
    SWSoundIn* ClaimSoundIn();
    SWAuxIn* ClaimAuxIn(int k);
    SWSoundOut* ClaimSoundOut();
    SWAuxOut* ClaimAuxOut(int k);

    // Gives the port back: the processor leaves its context and SoundIn and SoundOut
    // get their initial property values back. The processor stays in the pool.
    void ReleaseSoundIn();
    void ReleaseAuxIn(int k);
    void ReleaseSoundOut();
    void ReleaseAuxOut(int k);

    // False for a port outside 0..7.
    bool IsInputPortInUse(int port) const;
    bool IsOutputPortInUse(int port) const;
    // Claimed and scheduled in its context (it feeds a terminal pipe).
    bool IsInputPortLive(int port) const;

    // The port's two signals for the engine to fill, when the input is live.
    bool GetInputPortBuffers(int port, MGSignal*& left, MGSignal*& right) const;
    // What the output port plays: SoundOut's port buffers, an AuxOut's latched inlets.
    // False (and none) when the port is not claimed or has not run since its claim.
    bool GetOutputPortBuffers(int port, const MGSignal*& left, const MGSignal*& right) const;

    // The processor while claimed, otherwise none.
    SWSoundIn* GetSoundIn() const;
    SWSoundOut* GetSoundOut() const;

    // The file thread that SoundIn and SoundOut do their file work on, those made
    // later included; none: they work inline. The engine sets it while audio runs.
    void SetFileThread(SWFileThread* thread);
    SWFileThread* GetFileThread() const { return fileThread_; }

private:
    SWIOContraptionPool() = default;
    void DeleteProcessors();

    std::unique_ptr<SWSoundIn> soundIn_;
    bool soundInClaimed_ = false;
    std::array<std::unique_ptr<SWAuxIn>, kPorts> auxIn_;  // index 0 unused
    std::array<bool, kPorts> auxInClaimed_{};
    struct Pair {
        MGSignal* left = nullptr;
        MGSignal* right = nullptr;
    };
    std::array<Pair, kPorts> inputBuffers_{};
    std::unique_ptr<SWSoundOut> soundOut_;
    bool soundOutClaimed_ = false;
    std::array<std::unique_ptr<SWAuxOut>, kPorts> auxOut_;  // index 0 unused
    std::array<bool, kPorts> auxOutClaimed_{};
    SWFileThread* fileThread_ = nullptr;
};
