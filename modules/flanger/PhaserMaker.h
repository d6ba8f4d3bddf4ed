#pragma once
// The maker of the phaser, type "Phaser" (category "Effects"): processor
// SWPhaser, editor TPhaserForm.
class SWContraptionMaker;

SWContraptionMaker& PhaserMaker();
