#pragma once
// The makers of the parametric equalisers, types "MParaEQ" and "SParaEQ" (category
// "Filters"), which share the editor TParaEQForm. Registered in that order after the phaser
// (RegisterModuleMakers).
class SWContraptionMaker;

SWContraptionMaker& MParaEQMaker();
SWContraptionMaker& SParaEQMaker();
