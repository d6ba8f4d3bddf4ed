/*
 * Provides the one maker that pairs the delay-line granulator's processor with its editor. It is
 * built on the first call, and later calls return the same object.
 */
#include "modules/granulators/DLGranulatorMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/granulators/DLGranulatorFrm.h"
#include "modules/granulators/SWDLGranulator.h"

SWContraptionMaker& DLGranulatorMaker() {
    static SWContraptionMakerTemplate<SWDLGranulator, TDLGranulatorForm> maker("DLGranulator", "Effects",
                                                                               sw::help::kDLGranulator, false);
    return maker;
}
