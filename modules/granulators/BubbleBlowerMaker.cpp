/*
 * Provides the one maker that pairs the bubble blower's processor with its editor. It is built on
 * the first call, and later calls return the same object.
 */
#include "modules/granulators/BubbleBlowerMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/granulators/BubbleBlowerFrm.h"
#include "modules/granulators/SWBubbleBlower.h"

SWContraptionMaker& BubbleBlowerMaker() {
    static SWContraptionMakerTemplate<SWBubbleBlower, TBubbleBlowerForm> maker("BubbleBlower", "Signal Generators",
                                                                               sw::help::kBubbleBlower, false);
    return maker;
}
