#pragma once
// The maker of a module type with an editor. Processor is built with its
// default constructor (its pipe part with no context and the type's inlet and
// outlet counts, its properties at their initial values with their changed
// bits set); Form is the editor class, built as Form(nullptr, &contraption)
// (no owner component) and seen by the core only as a plat::EditorWindow.
#include <type_traits>

#include "core/patch/SWFormlessContraptionMakerTemplate.h"
#include "platform/seams/editors.h"

template <class Processor, class Form>
class SWContraptionMakerTemplate : public SWFormlessContraptionMakerTemplate<Processor> {
public:
    using SWFormlessContraptionMakerTemplate<Processor>::SWFormlessContraptionMakerTemplate;

    plat::EditorWindow* CreateForm(SWContraption& contraption) override {
        static_assert(std::is_base_of_v<plat::EditorWindow, Form>, "an editor is a plat::EditorWindow");
        return new Form(nullptr, &contraption);
    }

    bool HasForm() const override { return true; }
};
