/*
 * Supplies the one bass-line maker, pairing SWBassline with TBasslineForm; the first call builds
 * it and later calls return the same object.
 */
#include "modules/bassline/BasslineMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/bassline/BasslineFrm.h"
#include "modules/bassline/SWBassline.h"

SWContraptionMaker& BasslineMaker() {
    static SWContraptionMakerTemplate<SWBassline, TBasslineForm> maker("Bassline", "Signal Generators",
                                                                       sw::help::kBassline, false);
    return maker;
}
