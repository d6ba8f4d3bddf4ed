#include "modules/soundio/AuxMakers.h"

#include <array>
#include <memory>
#include <string>

#include "core/patch/SWAuxIn.h"
#include "core/patch/SWAuxOut.h"
#include "core/patch/SWIOContraptionPool.h"

namespace {
constexpr const char* kCategory = "Input / Output";
constexpr int kHelpContext = 1024;
constexpr int kAuxPorts = 7;
}  // namespace

SWAuxInMaker::SWAuxInMaker(int port)
    : SWContraptionMaker("AuxIn" + std::to_string(port), kCategory, kHelpContext, true), port_(port) {}

bool SWAuxInMaker::CanCreate() const { return !SWIOContraptionPool::Instance().IsInputPortInUse(port_); }

SWContraption* SWAuxInMaker::CreateContraption(std::string_view requestedName) {
    SWAuxIn* p = SWIOContraptionPool::Instance().ClaimAuxIn(port_);
    if (!p) return nullptr;
    return new SWAuxInContraption(*this, requestedName, p, port_);
}

SWAuxOutMaker::SWAuxOutMaker(int port)
    : SWContraptionMaker("AuxOut" + std::to_string(port), kCategory, kHelpContext, true), port_(port) {}

bool SWAuxOutMaker::CanCreate() const { return !SWIOContraptionPool::Instance().IsOutputPortInUse(port_); }

SWContraption* SWAuxOutMaker::CreateContraption(std::string_view requestedName) {
    SWAuxOut* p = SWIOContraptionPool::Instance().ClaimAuxOut(port_);
    if (!p) return nullptr;
    return new SWAuxOutContraption(*this, requestedName, p, port_);
}

SWAuxInContraption::SWAuxInContraption(SWContraptionMaker& maker, std::string_view name, MGSignalProcessor* processor,
                                       int port)
    : SWContraption(maker, name, processor, false), port_(port) {}

SWAuxInContraption::~SWAuxInContraption() { SWIOContraptionPool::Instance().ReleaseAuxIn(port_); }

SWAuxOutContraption::SWAuxOutContraption(SWContraptionMaker& maker, std::string_view name,
                                         MGSignalProcessor* processor, int port)
    : SWContraption(maker, name, processor, false), port_(port) {}

SWAuxOutContraption::~SWAuxOutContraption() { SWIOContraptionPool::Instance().ReleaseAuxOut(port_); }

namespace {
// Made in port order; at exit they go from port 7 down to 1.
template <class Maker>
const std::vector<SWContraptionMaker*>& MakersOf() {
    static std::array<std::unique_ptr<Maker>, kAuxPorts> makers = [] {
        std::array<std::unique_ptr<Maker>, kAuxPorts> m;
        for (int k = 1; k <= kAuxPorts; ++k) m[static_cast<std::size_t>(k - 1)] = std::make_unique<Maker>(k);
        return m;
    }();
    static const std::vector<SWContraptionMaker*> list = [] {
        std::vector<SWContraptionMaker*> l;
        for (auto& m : makers) l.push_back(m.get());
        return l;
    }();
    return list;
}
}  // namespace

const std::vector<SWContraptionMaker*>& AuxOutMakers() { return MakersOf<SWAuxOutMaker>(); }
const std::vector<SWContraptionMaker*>& AuxInMakers() { return MakersOf<SWAuxInMaker>(); }
