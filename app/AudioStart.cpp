/*
 * Decides whether audio may be switched on and holds the installed wait for loading files.
 * StartAudioWhereItPlays makes two checks, first for a device at all and then for ports in use
 * without one, and reaches the engine only when both pass. The wait lives in a function-local
 * static that SetLoadWait replaces and WaitForLoads calls.
 */
#include "app/AudioStart.h"

#include <string>

#include "core/document/SWDocument.h"
#include "core/engine/RealTimeEng.h"
#include "platform/seams/messages.h"

namespace {

TLoadWait& LoadWait() {
    static TLoadWait wait;
    return wait;
}

}  // namespace

bool StartAudioWhereItPlays(TRealTimeEngine& engine) {
    // Audio switched on with nowhere to play would only look like it runs.
    if (engine.WaveStream().OutputDeviceNames().size() <= 1) {
        // Reached with a single name in the list too: one entry alone does not count as a device.
        plat::Messages().Show(SWDocument::kMessageCaption,
                              "Audio cannot start: no sound output device was found.\nSablewire plays through the "
                              "ALSA sound devices of this computer; connect or enable one, then choose it in "
                              "Edit > Settings.",
                              plat::MsgButtons::Ok, plat::MsgIcon::Warning);
        return false;
    }
    // Nor may a port in use play nowhere: its sound would be lost unheard.
    if (const int port = engine.OutputPortWithoutDevice(); port >= 0) {
        // Port 0 is the main output; port 2, say, is named AuxOut2.
        const std::string name = port == 0 ? "SoundOut" : "AuxOut" + std::to_string(port);
        plat::Messages().Show(SWDocument::kMessageCaption,
                              "Audio cannot start: " + name + " has no sound output device.\nChoose one for " + name +
                                  " in Edit > Settings, on the Audio Output page.",
                              plat::MsgButtons::Ok, plat::MsgIcon::Warning);
        return false;
    }
    engine.StartAudio();
    return true;
}

void SetLoadWait(TLoadWait wait) { LoadWait() = std::move(wait); }

bool WaitForLoads() { return !LoadWait() || LoadWait()(kLoadWaitMs); }
