#pragma once
// A processor under test in a signal context of its own. Each fed inlet gets a source whose
// block the test writes; Run processes one block straight through the processor.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>

#include "core/patch/MGSignalProcessor.h"
#include "core/signal/MGDynSigContext.h"

namespace moduletest {

template <class P>
class Rig {
public:
    // The context deletes its pipes.
    template <class... A>
    explicit Rig(A&&... args) : proc(*new P(std::forward<A>(args)...)) {
        proc.SetContext(&ctx);
    }

    // The block that inlet i reads from now on (a source of its own, connected once).
    MGSignal& Feed(int inlet, float fill = 0.0f) {
        auto it = sources_.find(inlet);
        if (it == sources_.end()) {
            auto* s = new Source(&ctx);
            EXPECT_TRUE(ctx.Connect(s, 0, &proc, inlet));
            it = sources_.emplace(inlet, s).first;
        }
        return it->second->OutletSignal(0).Fill(fill);
    }
    void Unfeed(int inlet) {
        auto it = sources_.find(inlet);
        if (it == sources_.end()) return;
        ctx.Disconnect(it->second, 0, &proc, inlet);
        sources_.erase(it);  // the source stays in the context, unconnected
    }

    void Run(int blocks = 1) {
        for (int b = 0; b < blocks; ++b) proc.Process();
    }
    const MGSignal& Out(int outlet = 0) const { return proc.OutletSignal(outlet); }

    // Reads a property text as a document or preset would.
    void ReadText(const std::string& text) {
        std::istringstream is(text);
        proc.GetPropertyTable().Read(is);
        ASSERT_FALSE(is.fail()) << text;
    }
    std::string Text() {
        std::ostringstream os;
        proc.GetPropertyTable().Write(os);
        return os.str();
    }
    void Set(const std::string& name, double value) {
        MGProperty& p = proc.GetPropertyTable().FindProperty(name);
        ASSERT_NE(&p, static_cast<MGProperty*>(&MGNullProperty)) << name;
        auto* d = dynamic_cast<MGDoubleProperty*>(&p);
        ASSERT_NE(d, nullptr) << name;
        d->SetValue(value);
    }

    MGDynSigContext ctx;
    P& proc;

private:
    class Source : public MGDynSigPipe {
    public:
        explicit Source(MGDynSigContext* c) : MGDynSigPipe(c, 0, 1) {}
        void Process() override {}
    };
    std::map<int, Source*> sources_;
};

// Every sample of a block finite.
inline bool AllFinite(const MGSignal& s) {
    for (unsigned i = 0; i < MGBlockSize; ++i)
        if (!std::isfinite(s[i])) return false;
    return true;
}

}  // namespace moduletest
