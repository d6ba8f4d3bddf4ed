#pragma once
// The maker of a module type without an editor: it builds the processor with its
// default constructor and a contraption that owns it.
#include <memory>
#include <type_traits>

#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionMaker.h"

template <class Processor>
class SWFormlessContraptionMakerTemplate : public SWContraptionMaker {
    static_assert(std::is_base_of_v<MGSignalProcessor, Processor>, "a processor derives from MGSignalProcessor");

public:
    using SWContraptionMaker::SWContraptionMaker;

    SWContraption* CreateContraption(std::string_view requestedName) override {
        auto processor = std::make_unique<Processor>();
        auto* contraption = new SWContraption(*this, requestedName, processor.get(), true);
        processor.release();
        return contraption;
    }
};
