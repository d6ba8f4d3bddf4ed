#pragma once
// Turns a MIDI byte stream into packed short messages: running status is
// resolved, real-time bytes come out at once as messages of their own (even
// in the middle of another message), system exclusive is skipped.
#include <cstdint>

#include "platform/midi/MidiDevice.h"

namespace plat {

class MidiParser {
public:
    template <typename Emit>
    void Feed(std::uint8_t b, Emit&& emit) {
        if (b >= 0xF8) {
            emit(PackMidi(b));
            return;
        }
        if (b >= 0x80) {
            sysex_ = b == 0xF0;
            have_ = 0;
            status_ = 0;
            if (b >= 0xF0) {
                // System common: no running status; tune request has no data.
                if (b == 0xF1 || b == 0xF3) status_ = b, need_ = 1;
                else if (b == 0xF2) status_ = b, need_ = 2;
                else if (b == 0xF6) emit(PackMidi(b));
                return;
            }
            status_ = b;
            std::uint8_t kind = b & 0xF0;
            need_ = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
            return;
        }
        if (sysex_ || status_ == 0) return;
        data_[have_++] = b;
        if (have_ < need_) return;
        emit(PackMidi(status_, data_[0], need_ > 1 ? data_[1] : 0));
        have_ = 0;
        if (status_ >= 0xF0) status_ = 0;
    }

    void Reset() {
        status_ = 0;
        have_ = 0;
        sysex_ = false;
    }

private:
    std::uint8_t status_ = 0;
    std::uint8_t need_ = 0;
    std::uint8_t have_ = 0;
    std::uint8_t data_[2] = {0, 0};
    bool sysex_ = false;
};

}  // namespace plat
