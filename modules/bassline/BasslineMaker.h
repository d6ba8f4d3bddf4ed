#pragma once
// The maker of the bass line, type "Bassline" (category "Signal Generators"):
// processor SWBassline, editor TBasslineForm.
class SWContraptionMaker;

SWContraptionMaker& BasslineMaker();
