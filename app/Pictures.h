#pragma once
// The program's own pictures, drawn once on first use.
#include <QImage>

namespace sw {
// The splash window's picture, 550 x 280.
const QImage& SplashPicture();
// The program's icon, 32 x 32 (welcome window, desktop entry).
const QImage& ProgramIcon();
// The properties pane's background tile.
const QImage& PaneTile();
// The modulation tree's state pictures (the bitmap "MODULATION_SOURCES"):
// eight 16 x 16 pictures side by side, on a pure red ground that is their
// mask colour. 0..3 mark contraptions, 4..7 parameters; within each four: no
// source, a MIDI source, automation, both.
const QImage& ModulationSources();
// The glyph of the buttons that learn a MIDI source: a MIDI socket, 16 x 16
// on the olive ground that toolbar buttons take as transparent.
const QImage& LearnGlyph();
}  // namespace sw
