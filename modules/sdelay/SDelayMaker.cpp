/*
 * Builds the stereo delay's maker on the first call and returns that same object on every later
 * one.
 */
#include "modules/sdelay/SDelayMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/sdelay/SDelayFrm.h"
#include "modules/sdelay/SWSDelay.h"

SWContraptionMaker& SDelayMaker() {
    static SWContraptionMakerTemplate<SWSDelay, TSDelayForm> maker("SDelay", "Effects", sw::help::kSDelay, false);
    return maker;
}
