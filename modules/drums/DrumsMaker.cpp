/*
 * Hands out one maker, built on the first call and shared by later ones, pairing processor with
 * editor.
 */
#include "modules/drums/DrumsMaker.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "modules/drums/DrumsFrm.h"
#include "modules/drums/SWDrums.h"

SWContraptionMaker& DrumsMaker() {
    static SWContraptionMakerTemplate<SWDrums, TDrumsForm> maker("Drums", "Signal Generators", sw::help::kDrums, false);
    return maker;
}
