/*
 * Hands out one maker, built on the first call and shared by later ones, pairing processor with
 * editor.
 */
#include "modules/flanger/PhaserMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/flanger/PhaserFrm.h"
#include "modules/flanger/SWPhaser.h"

SWContraptionMaker& PhaserMaker() {
    static SWContraptionMakerTemplate<SWPhaser, TPhaserForm> maker("Phaser", "Effects", sw::help::kPhaser, false);
    return maker;
}
