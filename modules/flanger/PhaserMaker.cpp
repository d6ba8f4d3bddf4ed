#include "modules/flanger/PhaserMaker.h"

#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/flanger/PhaserFrm.h"
#include "modules/flanger/SWPhaser.h"

SWContraptionMaker& PhaserMaker() {
    static SWContraptionMakerTemplate<SWPhaser, TPhaserForm> maker("Phaser", "Effects", 1022, false);
    return maker;
}
