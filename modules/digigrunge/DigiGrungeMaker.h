#pragma once
// The maker of the bit crusher, type "DigiGrunge" (category "Beta"):
// processor SWDigiGrunge, editor TDigiGrunge.
class SWContraptionMaker;

SWContraptionMaker& DigiGrungeMaker();
