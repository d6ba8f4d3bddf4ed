#include "modules/testgen/TestGenMaker.h"

#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/testgen/SWTestSignalGenerator.h"
#include "modules/testgen/TestGenFrm.h"

SWContraptionMaker& TestGenMaker() {
    static SWContraptionMakerTemplate<SWTestSignalGenerator, TTestGenForm> maker("TestGen", "Signal Generators", 1002,
                                                                                 false);
    return maker;
}
