#pragma once
// The makers of the inverter and the four gains (category "Beta"), in the
// order of the New menu: Invert, MGain, SGain, QGain, OGain.
#include <vector>

class SWContraptionMaker;

const std::vector<SWContraptionMaker*>& GainMakers();
