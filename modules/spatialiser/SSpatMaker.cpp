/*
 * Builds the spatialiser's maker on the first call and returns that same object on later calls.
 */
#include "modules/spatialiser/SSpatMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/spatialiser/SSpatFrm.h"
#include "modules/spatialiser/SWSSpat.h"

SWContraptionMaker& SSpatMaker() {
    static SWContraptionMakerTemplate<SWSSpat, TSSpatForm> maker("SSpat", "Effects", sw::help::kSSpat, false);
    return maker;
}
