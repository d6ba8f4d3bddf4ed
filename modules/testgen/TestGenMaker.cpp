/*
 * Pairs the test generator's processor with its editor in one maker, built on the first call and
 * returned again on later ones.
 */
#include "modules/testgen/TestGenMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "modules/testgen/TestGenFrm.h"

SWContraptionMaker& TestGenMaker() {
    static SWContraptionMakerTemplate<SWTestSignalGenerator, TTestGenForm> maker("TestGen", "Signal Generators",
                                                                                 sw::help::kTestGen, false);
    return maker;
}
