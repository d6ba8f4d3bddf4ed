#pragma once
// Small contraption types of the tests' own: a generator with one property of
// every kind, a sink (a terminal pipe), a type with an editor, a one-instance
// type, and a maker that makes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <stdlib.h>
#include <tuple>
#include <optional>
#include <string>
#include <vector>

#include "tests/TempDir.h"
#include "core/document/SWDocument.h"

#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "core/patch/SWFormlessContraptionMakerTemplate.h"
#include "core/signal/MGProperty.h"
#include "core/signal/MGPropertyUnits.h"
#include "platform/seams/clipboard.h"
#include "platform/seams/editors.h"
#include "platform/seams/help.h"
#include "platform/seams/messages.h"

namespace patchtest {

// One inlet, one outlet; a property of every kind and one that is not stored.
class GenProcessor : public MGSignalProcessor {
public:
    GenProcessor() : MGSignalProcessor(nullptr, 1, 1) {}

    MGDoubleProperty gain{0.5};
    MGStaticPropertyTable table;
    MGIntProperty mode{1};
    MGBoolProperty enabled{true};
    MGCStringProperty file{"a b"};
    MGRangeProperty span{0.25f, 0.75f};
    MG8CharsProperty notes{std::int8_t(3)};
    MGDoubleProperty hidden{3.0};
    int resets = 0;

    MGPropertyTable& GetPropertyTable() override {
        static const MGStaticPropertyTable::ClassInfo info([this](auto& c) {
            c.AddProperty(table, gain, "Gain", MGGainUnits::Instance(), 0.0, 1.0, true);
            c.AddProperty(table, mode, "Mode", MGAbstractUnits::Instance(), 0, 3, true);
            c.AddProperty(table, enabled, "Enabled", MGAbstractUnits::Instance(), 0, 1, true);
            c.AddProperty(table, file, "File", MGAbstractUnits::Instance(), 0, 0, true);
            c.AddProperty(table, span, "Span", MGFrequencyUnits::Instance(), 20.0, 20000.0, true);
            c.AddProperty(table, notes, "Notes", MGAbstractUnits::Instance(), 0, 127, true);
            c.AddProperty(table, hidden, "Hidden", MGAbstractUnits::Instance(), 0.0, 10.0, false);
        });
        table.SetClassInfo(info);
        return table;
    }

    void Reset() override { ++resets; }
    void Process() override {
        const float g = static_cast<float>(gain.GetValue());
        for (unsigned i = 0; i < MGBlockSize; ++i) OutletSignal(0)[i] = InletSignal(0)[i] * g + g;
    }
};

// Two inlets, no outlets: a terminal that keeps what reached it.
class SinkProcessor : public MGSignalProcessor {
public:
    SinkProcessor() : MGSignalProcessor(nullptr, 2, 0) {}
    float last = 0.0f;
    void Process() override { last = InletSignal(0)[0] + InletSignal(1)[0]; }
};

// An editor without a window, made the way module editors are.
class TestForm : public plat::FakeEditorWindow {
public:
    TestForm(void* /*owner*/, SWContraption* c) : contraption(c) {}
    SWContraption* contraption;
};

using GenMaker = SWFormlessContraptionMakerTemplate<GenProcessor>;
using SinkMaker = SWFormlessContraptionMakerTemplate<SinkProcessor>;
using FormMaker = SWContraptionMakerTemplate<GenProcessor, TestForm>;

// At most one at a time, as the I/O types are.
class SoloMaker : public SWContraptionMaker {
public:
    SoloMaker() : SWContraptionMaker("Solo", "Input / Output", 1000, true) {}
    bool CanCreate() const override { return !taken; }
    SWContraption* CreateContraption(std::string_view requestedName) override {
        if (taken) return nullptr;
        taken = true;
        return new Contraption(*this, requestedName);
    }
    bool taken = false;

private:
    class Contraption : public SWContraption {
    public:
        Contraption(SoloMaker& m, std::string_view name)
            : SWContraption(m, name, new SinkProcessor, true), maker(m) {}
        ~Contraption() override { maker.taken = false; }
        SoloMaker& maker;
    };
};

// The test types, registered in a fixed order (as the program registers its
// own in one place): TestGen, Sink, Editor, Solo.
struct TestMakers {
    GenMaker gen{"TestGen", "Signal Generators", 0, false};
    SinkMaker sink{"Sink", "Input / Output", 0, false};
    FormMaker editor{"Editor", "Effects", 4711, false};
    SoloMaker solo;

    void RegisterAll() {
        SWContraptionFactory& f = SWContraptionFactory::Instance();
        f.RegisterMaker(gen);
        f.RegisterMaker(sink);
        f.RegisterMaker(editor);
        f.RegisterMaker(solo);
    }
};

inline GenProcessor& Gen(SWContraption* c) { return *static_cast<GenProcessor*>(c->GetProcessor()); }

// Document dialogs answered from a script; every question is recorded.
class FakeDialogs : public SWDocumentDialogs {
public:
    enum class Save { Yes, No, Cancel };
    std::deque<Save> saveAnswers;
    bool revert = true;
    std::deque<std::optional<std::string>> openNames, saveNames;
    std::vector<std::string> asked;
    std::vector<std::vector<std::string>> unknownReports;

    bool AskSaveChanges(bool& cancel) override {
        asked.push_back("save changes");
        const Save a = saveAnswers.empty() ? Save::No : saveAnswers.front();
        if (!saveAnswers.empty()) saveAnswers.pop_front();
        cancel = a == Save::Cancel;
        return a == Save::Yes;
    }
    bool ConfirmRevert() override {
        asked.push_back("revert");
        return revert;
    }
    std::optional<std::string> AskOpenFileName() override { return Next(openNames, "open name"); }
    std::optional<std::string> AskSaveFileName() override { return Next(saveNames, "save name"); }
    void ReportUnknownContraptions(const std::vector<std::string>& names) override {
        unknownReports.push_back(names);
    }

private:
    std::optional<std::string> Next(std::deque<std::optional<std::string>>& q, const char* what) {
        asked.push_back(what);
        if (q.empty()) return std::nullopt;
        auto v = q.front();
        q.pop_front();
        return v;
    }
};

// The clipboard, help and message boxes in memory, while it lives.
struct MemorySeams {
    plat::MemoryClipboard clipboard;
    plat::ScopedClipboard useClipboard{clipboard};
    plat::RecordingHelp help;
    plat::ScopedHelp useHelp{help};
    plat::ScriptedMessages messages;
    plat::ScopedMessages useMessages{messages};
};

// A document with the test types registered, and the seams in memory.
class PatchFixture : public ::testing::Test, protected MemorySeams {
protected:
    void SetUp() override {
        doc = SWDocument::CreateInstance(dialogs, nullptr);
        makers.RegisterAll();
    }
    void TearDown() override {
        delete doc;
    }

    std::string Path(const std::string& name) const { return tmp.Path(name); }
    // Saves the document under a new name, which leaves it unmodified.
    void MarkSaved() {
        dialogs.saveNames.push_back(Path("saved.swh"));
        ASSERT_TRUE(doc->SaveAs());
    }

    SWContraption* Make(const char* type, const char* name = "") {
        return doc->CreateContraptionByType(type, name);
    }

    TestMakers makers;
    FakeDialogs dialogs;
    plat::RecordingEditorHost host;
    plat::ScopedEditorHost useHost{host};
    SWDocument* doc = nullptr;
    testkit::TempDir tmp;
};

}  // namespace patchtest
