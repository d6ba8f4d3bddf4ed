#include "modules/digigrunge/DigiGrungeMaker.h"

#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/digigrunge/DigiGrungeFrm.h"
#include "modules/digigrunge/SWDigiGrunge.h"

SWContraptionMaker& DigiGrungeMaker() {
    static SWContraptionMakerTemplate<SWDigiGrunge, TDigiGrunge> maker("DigiGrunge", "Beta", 1026, false);
    return maker;
}
