/*
 * Builds a small patch around a document for engine tests. Patch creates the document and
 * registers the makers, and Make() then goes through the document to a maker's
 * CreateContraption(). Port makers claim processors from the shared SWIOContraptionPool and their
 * contraptions give them back on destruction, so the document has to go before the pool. Generator
 * is steered through atomics, because the test thread writes them while audio runs.
 */
#pragma once
// A document with the contraptions the engine tests need: small makers for the I/O
// ports (claiming the pooled processors, releasing them when deleted, as the real I/O
// types do) and a generator whose level the test sets while audio runs.
#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/document/SWDocument.h"
#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWAuxIn.h"
#include "core/patch/SWAuxOut.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "core/patch/SWIOContraptionPool.h"
#include "core/patch/SWSoundIn.h"
#include "core/patch/SWSoundOut.h"
#include "tests/core/AllocCounter.h"

namespace enginekit {

class QuietDialogs : public SWDocumentDialogs {
public:
    bool AskSaveChanges(bool& cancel) override {
        cancel = false;
        return false;
    }
    bool ConfirmRevert() override { return true; }
    std::optional<std::string> AskOpenFileName() override { return std::nullopt; }
    // Acts as a dismissed dialog while savePath is empty; a test that wants to save sets savePath
    // first.
    std::optional<std::string> AskSaveFileName() override {
        if (savePath.empty()) return std::nullopt;
        return savePath;
    }
    std::string savePath;
    void ReportUnknownContraptions(const std::vector<std::string>&) override {}
};

// Plays a constant level on both outlets (the right one negated); can start counting
// the allocations of the thread it runs on.
class Generator : public MGSignalProcessor {
public:
    Generator() : MGSignalProcessor(nullptr, 0, 2) {}
    void Process() override {
        // The exchange clears the request as it reads it, so one request switches counting on
        // once. It is done in here because the counting flag belongs to the calling thread.
        if (countAllocations.exchange(false)) AllocCounter::CountThisThread(true);
        // Read once for the whole block: a level set halfway through is heard from the next block,
        // and both outlets stay exact negatives of one another.
        const float v = level.load(std::memory_order_relaxed);
        for (unsigned i = 0; i < MGBlockSize; ++i) {
            OutletSignal(0)[i] = v;
            OutletSignal(1)[i] = -v;
        }
        blocks.fetch_add(1, std::memory_order_relaxed);
    }
    std::atomic<float> level{0.0f};
    std::atomic<bool> countAllocations{false};
    std::atomic<int> blocks{0};
};

class GeneratorMaker : public SWContraptionMaker {
public:
    GeneratorMaker() : SWContraptionMaker("TestGen", "Signal Generators", 0, false) {}
    SWContraption* CreateContraption(std::string_view name) override {
        // A generator gets a new processor of its own. PortContraption passes false as the last
        // argument, with a processor that comes from the pool.
        return new SWContraption(*this, name, new Generator, true);
    }
};

enum class Port { SoundIn, SoundOut, AuxIn, AuxOut };

class PortContraption : public SWContraption {
public:
    PortContraption(SWContraptionMaker& maker, std::string_view name, MGSignalProcessor* p, Port kind, int port)
        : SWContraption(maker, name, p, false), kind_(kind), port_(port) {}
    // The pool has one sound input and one sound output, so those are released without a number,
    // while aux ports need the number they were claimed with.
    ~PortContraption() override {
        SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
        switch (kind_) {
            case Port::SoundIn: pool.ReleaseSoundIn(); break;
            case Port::SoundOut: pool.ReleaseSoundOut(); break;
            case Port::AuxIn: pool.ReleaseAuxIn(port_); break;
            case Port::AuxOut: pool.ReleaseAuxOut(port_); break;
        }
    }

private:
    Port kind_;
    int port_;
};

class PortMaker : public SWContraptionMaker {
public:
    PortMaker(const std::string& type, Port kind, int port)
        : SWContraptionMaker(type, "Input / Output", 0, true), kind_(kind), port_(port) {}
    // Inputs and outputs are asked about separately, so SoundIn and SoundOut can both use port
    // number 0.
    bool CanCreate() const override {
        const SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
        const bool input = kind_ == Port::SoundIn || kind_ == Port::AuxIn;
        return input ? !pool.IsInputPortInUse(port_) : !pool.IsOutputPortInUse(port_);
    }
    SWContraption* CreateContraption(std::string_view name) override {
        SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
        MGSignalProcessor* p = nullptr;
        switch (kind_) {
            case Port::SoundIn: p = pool.ClaimSoundIn(); break;
            case Port::SoundOut: p = pool.ClaimSoundOut(); break;
            case Port::AuxIn: p = pool.ClaimAuxIn(port_); break;
            case Port::AuxOut: p = pool.ClaimAuxOut(port_); break;
        }
        // A refused claim makes no contraption, so no destructor later releases a port that was
        // not obtained.
        return p ? new PortContraption(*this, name, p, kind_, port_) : nullptr;
    }

private:
    Port kind_;
    int port_;
};

// The document and the makers; everything goes again when it is destroyed.
class Patch {
public:
    Patch() {
        // The document is given dialogs, a member, which is still alive when the destructor body
        // deletes the document.
        doc = SWDocument::CreateInstance(dialogs, nullptr);
        SWContraptionFactory& f = SWContraptionFactory::Instance();
        f.RegisterMaker(gen);
        f.RegisterMaker(soundIn);
        f.RegisterMaker(soundOut);
        // Aux ports are numbered from 1, as number 0 is used by the sound ports.
        for (int k = 1; k < 8; ++k) {
            auxOut.push_back(std::make_unique<PortMaker>("AuxOut" + std::to_string(k), Port::AuxOut, k));
            f.RegisterMaker(*auxOut.back());
        }
        for (int k = 1; k < 8; ++k) {
            auxIn.push_back(std::make_unique<PortMaker>("AuxIn" + std::to_string(k), Port::AuxIn, k));
            f.RegisterMaker(*auxIn.back());
        }
    }
    ~Patch() {
        // Port contraptions release their processors into the pool as they are destroyed, so the
        // pool must still exist here. The makers are members and outlast this body too.
        delete doc;
        SWIOContraptionPool::DestroyInstance();
    }

    SWContraption* Make(SWContraptionMaker& m) { return doc->CreateContraption(m.GetIndex()); }
    // The cast is unchecked: c must have been made by gen, since a port contraption holds another
    // kind of processor.
    Generator& GenOf(SWContraption* c) { return *static_cast<Generator*>(c->GetProcessor()); }
    // A generator at `level` joined to both inlets of `to`.
    Generator& Feed(SWContraption* to, float level) {
        SWContraption* g = Make(gen);
        // Set before the connections are made, so the inlets do not first get the default level of
        // 0. A level of 0.5 reaches inlet 0 as 0.5 and inlet 1 as -0.5.
        GenOf(g).level = level;
        doc->Connect(*g, 0, *to, 0);
        doc->Connect(*g, 1, *to, 1);
        return GenOf(g);
    }

    QuietDialogs dialogs;
    SWDocument* doc = nullptr;
    GeneratorMaker gen;
    PortMaker soundIn{"SoundIn", Port::SoundIn, 0};
    PortMaker soundOut{"SoundOut", Port::SoundOut, 0};
    std::vector<std::unique_ptr<PortMaker>> auxOut;  // ports 1..7 at 0..6
    std::vector<std::unique_ptr<PortMaker>> auxIn;
};

}  // namespace enginekit
