/*
 * Hands out the one maker that pairs the comb processor with its editor, built on the first call.
 */
#include "modules/combs/Combs5Maker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/combs/Combs5Frm.h"
#include "modules/combs/SW5Combs.h"

SWContraptionMaker& Combs5Maker() {
    static SWContraptionMakerTemplate<SW5Combs, TCombs5Form> maker("5Combs", "Filters", sw::help::kCombs, false);
    return maker;
}
