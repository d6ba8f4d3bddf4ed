#pragma once
// The makers of "4x4Matrix" and "8x8Matrix" (category "Mixers"), in that order.
#include <vector>

class SWContraptionMaker;

const std::vector<SWContraptionMaker*>& MatrixMakers();
