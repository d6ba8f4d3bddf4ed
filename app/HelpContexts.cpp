/*
 * Maps help context numbers to the page names they open, in a single table that is built on the
 * first call and shared by later callers.
 */
#include "app/HelpContexts.h"

namespace sw {

// The reference stays good until the program's statics are destroyed, so callers need no copy. A
// number without an entry must be handled by the caller: find gives end(), at throws.
const std::map<int, std::string>& HelpContextPages() {
    // Keys must be unique, as a repeated one is dropped without an error. Values may carry an
    // anchor: 1018 gives "busses.html#mono" and 1019 "busses.html#stereo", one file for both, so
    // cut at the "#" before using a value as a file name.
    static const std::map<int, std::string> pages = {
        // The contraption types.
        {help::kSoundIn, "soundin.html"},
        {help::kSoundOut, "soundout.html"},
        {help::kTestGen, "testgen.html"},
        {help::kLoopPlayer, "loopplayer.html"},
        {help::kDrums, "drums.html"},
        {help::kHarmonics, "harmonics.html"},
        {help::kBassline, "bassline.html"},
        {help::kRingAM, "ringam.html"},
        {help::kSDelay, "sdelay.html"},
        {help::kNastyReverb, "nastyreverb.html"},
        {help::kFlanger, "flanger.html"},
        {help::kDLGranulator, "dlgranulator.html"},
        {help::kCombs, "combs.html"},
        {help::kParaEQ, "paraeq.html"},
        {help::kStereoMixers, "stereomixers.html"},
        {help::kPanPotMixers, "panpotmixers.html"},
        {help::kMonoMixers, "monomixers.html"},
        {help::kCrossfader, "crossfader.html"},
        {help::kMonoBusses, "busses.html#mono"},
        {help::kStereoBusses, "busses.html#stereo"},
        {help::kSSpat, "sspat.html"},
        {help::kBubbleBlower, "bubbleblower.html"},
        {help::kPhaser, "phaser.html"},
        {help::kMatrices, "matrices.html"},
        {help::kAuxPorts, "auxports.html"},
        {help::kPlugins, "plugins.html"},
        {help::kDigiGrunge, "digigrunge.html"},
        {help::kShaper, "shaper.html"},
        {help::kInvert, "invert.html"},
        {help::kGains, "gains.html"},
        // The welcome window's introduction and the dialogs.
        {help::kIntroduction, "introduction.html"},
        {help::kModulation, "modulation.html"},
        {help::kExportAsWave, "export.html"},
        {help::kSettings, "settings.html"},
    };
    return pages;
}

}  // namespace sw
