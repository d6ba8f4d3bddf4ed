/*
 * Creates the maker on the first call and returns that same object afterwards, pairing the bit
 * crusher's processor with its editor.
 */
#include "modules/digigrunge/DigiGrungeMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/digigrunge/DigiGrungeFrm.h"
#include "modules/digigrunge/SWDigiGrunge.h"

SWContraptionMaker& DigiGrungeMaker() {
    static SWContraptionMakerTemplate<SWDigiGrunge, TDigiGrunge> maker("DigiGrunge", "Beta", sw::help::kDigiGrunge,
                                                                       false);
    return maker;
}
