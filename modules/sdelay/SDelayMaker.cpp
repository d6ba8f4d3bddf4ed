#include "modules/sdelay/SDelayMaker.h"

#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/sdelay/SDelayFrm.h"
#include "modules/sdelay/SWSDelay.h"

SWContraptionMaker& SDelayMaker() {
    static SWContraptionMakerTemplate<SWSDelay, TSDelayForm> maker("SDelay", "Effects", 1008, false);
    return maker;
}
