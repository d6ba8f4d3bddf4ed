#pragma once
// The maker of the drum machine, type "Drums" (category "Signal Generators"):
// processor SWDrums, editor TDrumsForm.
class SWContraptionMaker;

SWContraptionMaker& DrumsMaker();
