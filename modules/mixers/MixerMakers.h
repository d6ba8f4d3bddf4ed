#pragma once
// The makers of the eighteen mixers (category "Mixers"), in the order of the
// New menu: M2Mixer .. M12Mixer, S2Mixer .. S12Mixer, P2Mixer .. P12Mixer.
#include <vector>

class SWContraptionMaker;

const std::vector<SWContraptionMaker*>& MixerMakers();
