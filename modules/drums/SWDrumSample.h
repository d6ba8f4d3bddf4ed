#pragma once
// A drum voice's sound: at most one second of a wave file, resampled to the program's rate
// (stereo mixed to mono), in a table the voice reads at whole positions.
#include <cstdint>
#include <memory>
#include <string>

#include "core/signal/MGFunctionTable.h"
#include "modules/common/SWSampleFileLoader.h"

struct SWDrumSample : SWSampleData {
    static constexpr std::uint32_t kLength = 44100;

    MGFunctionTable table{kLength};
    std::uint32_t filled = 0;  // entries made from the file; the voice ends there

    // None for a file that is not 16-bit PCM wave. A load function for SWSampleFileSlot.
    static std::unique_ptr<SWSampleData> Load(const std::string& path);
};
