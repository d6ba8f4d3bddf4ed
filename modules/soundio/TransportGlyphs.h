#pragma once
// The pictures of the SoundIn and SoundOut editors' buttons, by their
// resource names: "PLAY", "PAUSE", "RECORD", "STOP", "REC_PAUSED".
#include <string_view>

class TBitmap;

// Draws the named picture (15 x 13, on the button face) into glyph; an
// unknown name leaves an empty face. Returns whether the name is known.
bool LoadTransportGlyph(TBitmap& glyph, std::string_view name);
