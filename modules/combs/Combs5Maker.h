#pragma once
// The maker of the comb bank, type "5Combs" (category "Filters"): processor SW5Combs, editor
// TCombs5Form. Registered after the stereo equaliser (RegisterModuleMakers).
class SWContraptionMaker;

SWContraptionMaker& Combs5Maker();
