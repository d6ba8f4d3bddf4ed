/*
 * Builds the engine with the given backends, publishes it through the global pointer and withdraws
 * that pointer before the engine is destroyed.
 */
#include "app/EngineModule.h"

TRealTimeEngine* RealTimeEngine = nullptr;

TEngineModule::TEngineModule(TComponent* owner, plat::WaveBackend* wave, plat::MidiBackend* midi)
    : TComponent(owner), engine_(std::make_unique<TRealTimeEngine>(wave, midi)) {
    RealTimeEngine = engine_.get();
}

TEngineModule::~TEngineModule() {
    MarkDestroying();
    if (RealTimeEngine == engine_.get()) RealTimeEngine = nullptr;
    engine_.reset();
}
