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
}  // namespace sw
