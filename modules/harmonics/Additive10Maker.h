#pragma once
// The maker of the additive synthesiser, type "10Harmonics" (category "Signal
// Generators"): processor SWAdditive10, editor TAdditive10Form.
class SWContraptionMaker;

SWContraptionMaker& Additive10Maker();
