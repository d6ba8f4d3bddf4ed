#pragma once
// The maker of the flanger, type "Flanger" (category "Effects"): processor
// SWFlanger, editor TFlangerForm.
class SWContraptionMaker;

SWContraptionMaker& FlangerMaker();
