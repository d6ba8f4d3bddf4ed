/*
 * Supplies the makers of the auxiliary output and input ports, seven of each, named from "AuxOut1"
 * and "AuxIn1" up. MakersOf has its own statics for each maker class, so a set is built once, on
 * first use.
 */
#include "modules/soundio/AuxMakers.h"

#include <array>
#include <memory>
#include <string>

#include "app/HelpContexts.h"
#include "modules/soundio/SWPortMaker.h"

namespace {
constexpr int kAuxPorts = 7;

// Made in port order; at exit they go from port 7 down to 1.
template <class Maker>
const std::vector<SWContraptionMaker*>& MakersOf(const char* type) {
    static std::array<std::unique_ptr<Maker>, kAuxPorts> makers = [type] {
        std::array<std::unique_ptr<Maker>, kAuxPorts> m;
        for (int k = 1; k <= kAuxPorts; ++k)
            m[static_cast<std::size_t>(k - 1)] =
                std::make_unique<Maker>(type + std::to_string(k), sw::help::kAuxPorts, k);
        return m;
    }();
    // The list holds plain pointers into makers, which keeps ownership; being declared later, it
    // is destroyed first.
    static const std::vector<SWContraptionMaker*> list = [] {
        std::vector<SWContraptionMaker*> l;
        for (auto& m : makers) l.push_back(m.get());
        return l;
    }();
    return list;
}
}  // namespace

const std::vector<SWContraptionMaker*>& AuxOutMakers() { return MakersOf<SWAuxOutMaker>("AuxOut"); }
const std::vector<SWContraptionMaker*>& AuxInMakers() { return MakersOf<SWAuxInMaker>("AuxIn"); }
