#pragma once
// The maker of the ring modulator, type "RingAM" (category "Effects"): processor
// SWRingAM, editor TRingAMForm.
class SWContraptionMaker;

SWContraptionMaker& RingAMMaker();
