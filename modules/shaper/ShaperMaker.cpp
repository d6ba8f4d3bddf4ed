/*
 * Builds the wave shaper's maker on the first call and hands out that same object from then on.
 */
#include "modules/shaper/ShaperMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/shaper/SWShaper.h"
#include "modules/shaper/ShaperFrm.h"

SWContraptionMaker& ShaperMaker() {
    static SWContraptionMakerTemplate<SWShaper, TShaperForm> maker("Shaper", "Beta", sw::help::kShaper, false);
    return maker;
}
