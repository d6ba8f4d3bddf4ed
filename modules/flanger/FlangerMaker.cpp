/*
 * Hands out one maker, built on the first call and shared by later ones, pairing processor with
 * editor.
 */
#include "modules/flanger/FlangerMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/flanger/FlangerFrm.h"
#include "modules/flanger/SWFlanger.h"

SWContraptionMaker& FlangerMaker() {
    static SWContraptionMakerTemplate<SWFlanger, TFlangerForm> maker("Flanger", "Effects", sw::help::kFlanger, false);
    return maker;
}
