#pragma once
// The program's own pictures: the splash and the icon are picture files
// built into the program (app/pictures), the small ones are drawn.
#include <cstdint>
#include <span>

class TBitmap;

namespace sw {
// The splash window's picture, 550 x 280.
void LoadSplashPicture(TBitmap& out);
// The program's icon, 32 x 32 (welcome window, about box), on black where
// the icon file is transparent.
void LoadProgramIcon(TBitmap& out);
// The icon's PNG file, with its transparency (desktop entry).
std::span<const std::uint8_t> ProgramIconPng();
// The properties pane's background tile.
void DrawPaneTile(TBitmap& out);
// The modulation tree's state pictures (the bitmap "MODULATION_SOURCES"):
// eight 16 x 16 pictures side by side, on a pure red ground that is their
// mask colour. 0..3 mark contraptions, 4..7 parameters; within each four: no
// source, a MIDI source, automation, both.
void DrawModulationSources(TBitmap& out);
// The glyph of the buttons that learn a MIDI source: a MIDI socket, 16 x 16
// on the olive ground that toolbar buttons take as transparent.
void DrawLearnGlyph(TBitmap& out);
}  // namespace sw
