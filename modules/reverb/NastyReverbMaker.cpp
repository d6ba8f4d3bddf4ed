/*
 * Hands out the one maker that pairs the reverb processor with its editor; it is built on the
 * first call and kept afterwards.
 */
#include "modules/reverb/NastyReverbMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/reverb/NastyReverbFrm.h"
#include "modules/reverb/SWCmixReverb.h"

SWContraptionMaker& NastyReverbMaker() {
    static SWContraptionMakerTemplate<SWCmixReverb, TNastyReverbForm> maker("NastyReverb", "Effects",
                                                                            sw::help::kNastyReverb, false);
    return maker;
}
