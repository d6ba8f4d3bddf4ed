#pragma once
// MIDI input over the ALSA sequencer: every readable port of another client
// is an input device. An open device is a client of our own with one port
// subscribed to the source, read by a thread that delivers the messages.
#include <string>
#include <vector>

#include "platform/midi/MidiDevice.h"

namespace plat {

class AlsaMidiBackend : public MidiBackend {
public:
    AlsaMidiBackend();
    // Ordered by client and port number. Empty when there is no sequencer.
    std::vector<std::string> InputDevices() override;
    int OpenInput(int index, MidiCallback callback, void* instance, std::unique_ptr<MidiInDevice>& device) override;

private:
    struct Port {
        int client;
        int port;
        std::string name;
    };
    std::vector<Port> List();
    std::vector<Port> ports_;  // as last listed; indices refer to it
};

}  // namespace plat
