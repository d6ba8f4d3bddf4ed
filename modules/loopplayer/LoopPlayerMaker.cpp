#include "modules/loopplayer/LoopPlayerMaker.h"

#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/loopplayer/LoopPlayerFrm.h"
#include "modules/loopplayer/SWLoopPlayer.h"

SWContraptionMaker& LoopPlayerMaker() {
    static SWContraptionMakerTemplate<SWLoopPlayer, TLoopPlayerForm> maker("LoopPlayer", "Signal Generators", 1003,
                                                                          false);
    return maker;
}
