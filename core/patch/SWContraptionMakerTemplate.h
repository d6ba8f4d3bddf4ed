#pragma once
// The maker of a module type with an editor. Processor is built with its
// default constructor (its pipe part with no context and the type's inlet and
// outlet counts, its properties at their initial values with their changed
// bits set); Form is the editor class, built as Form(nullptr, &contraption)
// (no owner component) and seen by the core only as a plat::EditorWindow.
#include <memory>
#include <type_traits>

#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionMaker.h"
#include "platform/seams/editors.h"

template <class Processor, class Form>
class SWContraptionMakerTemplate : public SWContraptionMaker {
    static_assert(std::is_base_of_v<MGSignalProcessor, Processor>, "a processor derives from MGSignalProcessor");

public:
    using SWContraptionMaker::SWContraptionMaker;

    SWContraption* CreateContraption(std::string_view requestedName) override {
        auto processor = std::make_unique<Processor>();
        auto* contraption = new SWContraption(*this, requestedName, processor.get(), true);
        processor.release();
        return contraption;
    }

    plat::EditorWindow* CreateForm(SWContraption& contraption) override {
        static_assert(std::is_base_of_v<plat::EditorWindow, Form>, "an editor is a plat::EditorWindow");
        return new Form(nullptr, &contraption);
    }

    bool HasForm() const override { return true; }
};
