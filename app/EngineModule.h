#pragma once
// The engine as one of the application's components: made first at program
// entry (owner: the application), so that it goes last, after every window.
#include <memory>

#include "core/engine/RealTimeEng.h"
#include "platform/forms/Controls.h"

class TEngineModule : public TComponent {
public:
    // Backends none: the system's wave devices and MIDI inputs.
    explicit TEngineModule(TComponent* owner, plat::WaveBackend* wave = nullptr, plat::MidiBackend* midi = nullptr);
    ~TEngineModule() override;

    TRealTimeEngine& Engine() { return *engine_; }

private:
    std::unique_ptr<TRealTimeEngine> engine_;
};

// The program's engine while its module lives, else none.
extern TRealTimeEngine* RealTimeEngine;
