/*
 * Builds the makers as function-local statics on the first call and returns the same list from
 * then on. The list holds plain pointers to those statics, so callers must not delete them.
 */
#include "modules/gains/GainMakers.h"

#include "app/HelpContexts.h"
#include "core/patch/SWContraptionMakerTemplate.h"
#include "core/patch/SWFormlessContraptionMakerTemplate.h"
#include "modules/gains/GainsFrm.h"
#include "modules/gains/SWGain.h"
#include "modules/gains/SWInvert.h"

const std::vector<SWContraptionMaker*>& GainMakers() {
    // The inverter has nothing to edit and uses the maker without a form; the gains differ in
    // processor but share TGainForm.
    static SWFormlessContraptionMakerTemplate<SWInvert> invert("Invert", "Beta", sw::help::kInvert, false);
    static SWContraptionMakerTemplate<SWMGain, TGainForm> mono("MGain", "Beta", sw::help::kGains, false);
    static SWContraptionMakerTemplate<SWSGain, TGainForm> stereo("SGain", "Beta", sw::help::kGains, false);
    static SWContraptionMakerTemplate<SWQGain, TGainForm> quad("QGain", "Beta", sw::help::kGains, false);
    static SWContraptionMakerTemplate<SWOGain, TGainForm> octo("OGain", "Beta", sw::help::kGains, false);
    static const std::vector<SWContraptionMaker*> makers{&invert, &mono, &stereo, &quad, &octo};
    return makers;
}
