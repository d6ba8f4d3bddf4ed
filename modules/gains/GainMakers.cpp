#include "modules/gains/GainMakers.h"

#include "core/patch/SWContraptionMakerTemplate.h"
#include "core/patch/SWFormlessContraptionMakerTemplate.h"
#include "modules/gains/GainsFrm.h"
#include "modules/gains/SWGain.h"
#include "modules/gains/SWInvert.h"

const std::vector<SWContraptionMaker*>& GainMakers() {
    static SWFormlessContraptionMakerTemplate<SWInvert> invert("Invert", "Beta", 1028, false);
    static SWContraptionMakerTemplate<SWMGain, TGainForm> mono("MGain", "Beta", 1029, false);
    static SWContraptionMakerTemplate<SWSGain, TGainForm> stereo("SGain", "Beta", 1029, false);
    static SWContraptionMakerTemplate<SWQGain, TGainForm> quad("QGain", "Beta", 1029, false);
    static SWContraptionMakerTemplate<SWOGain, TGainForm> octo("OGain", "Beta", 1029, false);
    static const std::vector<SWContraptionMaker*> makers{&invert, &mono, &stereo, &quad, &octo};
    return makers;
}
