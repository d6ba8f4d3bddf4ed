/*
 * Builds the one maker of the 10Harmonics type on the first call, as a function-local static, and
 * returns the same object from then on.
 */
#include "modules/harmonics/Additive10Maker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/harmonics/Additive10Frm.h"
#include "modules/harmonics/SWAdditive10.h"

SWContraptionMaker& Additive10Maker() {
    static SWContraptionMakerTemplate<SWAdditive10, TAdditive10Form> maker("10Harmonics", "Signal Generators",
                                                                           sw::help::kHarmonics, false);
    return maker;
}
