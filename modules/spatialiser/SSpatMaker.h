#pragma once
// The maker of the spatialiser, type "SSpat" (category "Effects"): processor SWSSpat, editor
// TSSpatForm. Registered after the stereo delay and before the loop player
// (RegisterModuleMakers).
class SWContraptionMaker;

SWContraptionMaker& SSpatMaker();
