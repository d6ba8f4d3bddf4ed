/*
 * Hands out the makers of the mono and stereo equalisers. Each is a function-local static, built
 * on the first call, and later calls return the same object. They differ in processor and type
 * name but share editor class and help context.
 */
#include "modules/paraeq/ParaEQMakers.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/paraeq/ParaEQFrm.h"
#include "modules/paraeq/SWMonoParametric.h"
#include "modules/paraeq/SWStereoParametric.h"

SWContraptionMaker& MParaEQMaker() {
    static SWContraptionMakerTemplate<SWMonoParametric, TParaEQForm> maker("MParaEQ", "Filters", sw::help::kParaEQ,
                                                                           false);
    return maker;
}

SWContraptionMaker& SParaEQMaker() {
    static SWContraptionMakerTemplate<SWStereoParametric, TParaEQForm> maker("SParaEQ", "Filters", sw::help::kParaEQ,
                                                                             false);
    return maker;
}
