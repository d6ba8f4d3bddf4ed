#include "app/HelpContexts.h"

namespace sw {

const std::map<int, std::string>& HelpContextPages() {
    static const std::map<int, std::string> pages = {
        // The contraption types.
        {1000, "soundin.html"},
        {1001, "soundout.html"},
        {1002, "testgen.html"},
        {1003, "loopplayer.html"},
        {1004, "drums.html"},
        {1005, "harmonics.html"},
        {1006, "bassline.html"},
        {1007, "ringam.html"},
        {1008, "sdelay.html"},
        {1009, "nastyreverb.html"},
        {1010, "flanger.html"},
        {1011, "dlgranulator.html"},
        {1012, "combs.html"},
        {1013, "paraeq.html"},
        {1014, "stereomixers.html"},
        {1015, "panpotmixers.html"},
        {1016, "monomixers.html"},
        {1017, "crossfader.html"},
        {1018, "busses.html#mono"},
        {1019, "busses.html#stereo"},
        {1020, "sspat.html"},
        {1021, "bubbleblower.html"},
        {1022, "phaser.html"},
        {1023, "matrices.html"},
        {1024, "auxports.html"},
        {1025, "plugins.html"},
        {1026, "digigrunge.html"},
        {1027, "shaper.html"},
        {1028, "invert.html"},
        {1029, "gains.html"},
        // The welcome window's introduction and the dialogs.
        {2000, "introduction.html"},
        {2001, "modulation.html"},
        {2002, "export.html"},
        {2003, "settings.html"},
    };
    return pages;
}

}  // namespace sw
