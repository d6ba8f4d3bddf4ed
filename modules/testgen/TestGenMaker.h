#pragma once
// The maker of the test generator, type "TestGen" (category "Signal
// Generators"): processor SWTestSignalGenerator, editor TTestGenForm. It is
// the first maker registered (RegisterModuleMakers).
class SWContraptionMaker;

SWContraptionMaker& TestGenMaker();
