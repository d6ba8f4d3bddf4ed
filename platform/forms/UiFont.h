#pragma once
// The one face the windows' text is drawn in. The windows are laid out in
// pixels for a small dialog font ("MS Sans Serif", 11 pixels high); every
// face they name is drawn in a fixed face installed with the program, so
// that text measures the same on every machine and fits the layouts.
#include <QFont>

#include <string>

namespace plat {

struct UiFace {
    std::string family;
    std::string monoFamily;  // for the fixed-pitch faces the windows name
    int dialogPixels;        // the size that stands for the 11-pixel dialog font
};

// The face chosen for the layouts.
UiFace ProgramUiFace();

// The face in use (the program's, unless replaced).
const UiFace& CurrentUiFace();
// Replaces the face for the controls and fonts made from now on and for the
// application's default; a measurement of candidate faces runs the windows
// in each.
void SetUiFace(const UiFace& face);

// A font of the face in use for a text height in the windows' pixels.
QFont UiFont(int pixels, bool mono = false);

}  // namespace plat
