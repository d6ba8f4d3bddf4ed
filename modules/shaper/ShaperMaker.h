#pragma once
// The maker of the wave shaper, type "Shaper" (category "Beta"): processor SWShaper, editor
// TShaperForm. Registered after the 8x8 matrix, it opens the "Beta" submenu
// (RegisterModuleMakers).
class SWContraptionMaker;

SWContraptionMaker& ShaperMaker();
