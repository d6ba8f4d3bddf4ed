#pragma once
// The maker of the stereo delay, type "SDelay" (category "Effects"): processor
// SWSDelay, editor TSDelayForm.
class SWContraptionMaker;

SWContraptionMaker& SDelayMaker();
