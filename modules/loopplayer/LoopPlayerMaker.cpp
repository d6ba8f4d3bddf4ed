/*
 * Hands out a reference to the one LoopPlayer maker, constructed when first asked for; it is a
 * static object, so callers must not delete it.
 */
#include "modules/loopplayer/LoopPlayerMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/loopplayer/LoopPlayerFrm.h"
#include "modules/loopplayer/SWLoopPlayer.h"

SWContraptionMaker& LoopPlayerMaker() {
    static SWContraptionMakerTemplate<SWLoopPlayer, TLoopPlayerForm> maker("LoopPlayer", "Signal Generators",
                                                                           sw::help::kLoopPlayer, false);
    return maker;
}
