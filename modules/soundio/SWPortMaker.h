#pragma once
// The I/O types' makers and contraptions. Their processors are not built per
// contraption: each port has one in the pool (SWIOContraptionPool), which the
// maker claims (none while another contraption holds the port) and the
// contraption gives back, before it goes, so that each type exists at most
// once at a time. A Port says how one kind of port is claimed and released.
#include <string>
#include <type_traits>

#include "core/patch/SWAuxIn.h"
#include "core/patch/SWAuxOut.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionMaker.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundIn.h"
#include "core/patch/SWSoundOut.h"
#include "platform/seams/editors.h"

struct SWSoundInPort {
    static SWSoundIn* Claim(int) { return SWIOContraptionPool::Instance().ClaimSoundIn(); }
    static void Release(int) { SWIOContraptionPool::Instance().ReleaseSoundIn(); }
    static bool InUse(int) { return SWIOContraptionPool::Instance().IsInputPortInUse(0); }
};
struct SWSoundOutPort {
    static SWSoundOut* Claim(int) { return SWIOContraptionPool::Instance().ClaimSoundOut(); }
    static void Release(int) { SWIOContraptionPool::Instance().ReleaseSoundOut(); }
    static bool InUse(int) { return SWIOContraptionPool::Instance().IsOutputPortInUse(0); }
};
struct SWAuxInPort {
    static SWAuxIn* Claim(int k) { return SWIOContraptionPool::Instance().ClaimAuxIn(k); }
    static void Release(int k) { SWIOContraptionPool::Instance().ReleaseAuxIn(k); }
    static bool InUse(int k) { return SWIOContraptionPool::Instance().IsInputPortInUse(k); }
};
struct SWAuxOutPort {
    static SWAuxOut* Claim(int k) { return SWIOContraptionPool::Instance().ClaimAuxOut(k); }
    static void Release(int k) { SWIOContraptionPool::Instance().ReleaseAuxOut(k); }
    static bool InUse(int k) { return SWIOContraptionPool::Instance().IsOutputPortInUse(k); }
};

// A contraption on a claimed port (0 for SoundIn and SoundOut, 1..7 for the
// auxiliary ones); the processor is the pool's.
template <class Port>
class SWPortContraption : public SWContraption {
public:
    SWPortContraption(SWContraptionMaker& maker, std::string_view name, MGSignalProcessor* processor, int port)
        : SWContraption(maker, name, processor, false), port_(port) {}
    ~SWPortContraption() override { Port::Release(port_); }
    int GetPort() const { return port_; }

private:
    int port_;
};

// Form: the editor, or void for none.
template <class Port, class Form = void>
class SWPortMaker : public SWContraptionMaker {
public:
    SWPortMaker(std::string_view typeName, int helpContext, int port)
        : SWContraptionMaker(typeName, "Input / Output", helpContext, true), port_(port) {}

    bool CanCreate() const override { return !Port::InUse(port_); }
    SWContraption* CreateContraption(std::string_view requestedName) override {
        auto* processor = Port::Claim(port_);
        if (!processor) return nullptr;
        return new SWPortContraption<Port>(*this, requestedName, processor, port_);
    }
    plat::EditorWindow* CreateForm(SWContraption& contraption) override {
        if constexpr (std::is_void_v<Form>) return SWContraptionMaker::CreateForm(contraption);
        else return new Form(nullptr, &contraption);
    }
    bool HasForm() const override { return !std::is_void_v<Form>; }
    int GetPort() const { return port_; }

private:
    int port_;
};

using SWSoundInContraption = SWPortContraption<SWSoundInPort>;
using SWSoundOutContraption = SWPortContraption<SWSoundOutPort>;
using SWAuxInContraption = SWPortContraption<SWAuxInPort>;
using SWAuxOutContraption = SWPortContraption<SWAuxOutPort>;
using SWAuxInMaker = SWPortMaker<SWAuxInPort>;
using SWAuxOutMaker = SWPortMaker<SWAuxOutPort>;
