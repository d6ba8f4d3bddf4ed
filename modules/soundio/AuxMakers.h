#pragma once
// The auxiliary ports as contraption types: "AuxOut1".."AuxOut7" (output
// ports 1..7) and "AuxIn1".."AuxIn7" (input ports 1..7), category
// "Input / Output", the help of the aux ports, no editor, one at a time each.
#include <vector>

class SWContraptionMaker;

// In the New menu's order: AuxOut1..AuxOut7, then AuxIn1..AuxIn7.
const std::vector<SWContraptionMaker*>& AuxOutMakers();
const std::vector<SWContraptionMaker*>& AuxInMakers();
