#include "modules/reverb/NastyReverbMaker.h"

#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/reverb/NastyReverbFrm.h"
#include "modules/reverb/SWCmixReverb.h"

SWContraptionMaker& NastyReverbMaker() {
    static SWContraptionMakerTemplate<SWCmixReverb, TNastyReverbForm> maker("NastyReverb", "Effects", 1009, false);
    return maker;
}
