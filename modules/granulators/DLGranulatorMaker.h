#pragma once
// The maker of the delay-line granulator, type "DLGranulator" (category "Effects"):
// processor SWDLGranulator, editor TDLGranulatorForm.
class SWContraptionMaker;

SWContraptionMaker& DLGranulatorMaker();
