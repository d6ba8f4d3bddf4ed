#include "modules/bassline/BasslineMaker.h"

#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/bassline/BasslineFrm.h"
#include "modules/bassline/SWBassline.h"

SWContraptionMaker& BasslineMaker() {
    static SWContraptionMakerTemplate<SWBassline, TBasslineForm> maker("Bassline", "Signal Generators", 1006, false);
    return maker;
}
