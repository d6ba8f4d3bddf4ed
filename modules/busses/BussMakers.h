#pragma once
// The makers of the busses (category "Busses", no editor), in the order of the
// New menu: M2Buss .. M12Buss, S2Buss .. S12Buss; and of the crossfader
// (category "Mixers"), which heads the mixers.
#include <vector>

class SWContraptionMaker;

const std::vector<SWContraptionMaker*>& BussMakers();
SWContraptionMaker& CrossfaderMaker();
