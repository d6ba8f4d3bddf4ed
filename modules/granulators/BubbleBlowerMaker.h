#pragma once
// The maker of the bubble blower, type "BubbleBlower" (category "Signal Generators"):
// processor SWBubbleBlower, editor TBubbleBlowerForm.
class SWContraptionMaker;

SWContraptionMaker& BubbleBlowerMaker();
