#pragma once
// The maker of the reverb, type "NastyReverb" (category "Effects"): processor
// SWCmixReverb, editor TNastyReverbForm.
class SWContraptionMaker;

SWContraptionMaker& NastyReverbMaker();
