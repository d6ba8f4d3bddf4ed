/*
 * Hands out the one maker that pairs the ring modulator's processor with its editor, built on
 * first use.
 */
#include "modules/ringmod/RingAMMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/ringmod/RingAMFrm.h"
#include "modules/ringmod/SWRingAM.h"

SWContraptionMaker& RingAMMaker() {
    static SWContraptionMakerTemplate<SWRingAM, TRingAMForm> maker("RingAM", "Effects", sw::help::kRingAM, false);
    return maker;
}
