#pragma once
// The maker of the loop player, type "LoopPlayer" (category "Signal
// Generators"): processor SWLoopPlayer, editor TLoopPlayerForm.
class SWContraptionMaker;

SWContraptionMaker& LoopPlayerMaker();
