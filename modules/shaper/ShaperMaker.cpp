#include "modules/shaper/ShaperMaker.h"

#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/shaper/ShaperFrm.h"
#include "modules/shaper/SWShaper.h"

SWContraptionMaker& ShaperMaker() {
    static SWContraptionMakerTemplate<SWShaper, TShaperForm> maker("Shaper", "Beta", 1027, false);
    return maker;
}
