/*
 * Reads a wave file into a fresh table, giving null for an empty path or a failed load.
 */
#include "modules/drums/SWDrumSample.h"

#include "core/document/LoadWaveFile.h"

std::unique_ptr<SWSampleData> SWDrumSample::Load(const std::string& path) {
    if (path.empty()) return nullptr;
    auto sample = std::make_unique<SWDrumSample>();
    if (!LoadWaveFile(sample->table, path, nullptr, &sample->filled)) return nullptr;
    return sample;
}
