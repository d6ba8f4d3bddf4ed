#pragma once
// Whether the text of a window's controls fits them: every caption, combo
// box item, fixed memo line, tab and number edit value (its current one and
// the widest its range allows, as the field writes it) is measured in the
// control's font against the room its painting gives it, by its advance and
// by its ink (a glyph's tail reaching past the advance or below the
// baseline). Text that runs past its parent's edge or under a neighbouring
// control counts too, and so does a label whose box covers a knob's dial.
#include <string>
#include <vector>

class TControl;
class TWinControl;

namespace fit {

struct Misfit {
    const TControl* which;
    std::string window;
    std::string control;  // the component's name (or its class when unnamed)
    std::string text;
    int need;  // pixels the text takes
    int room;  // pixels it is given
    std::string why;
};

// The controls of `root` (and of every page of its page controls, each
// shown in turn) whose text does not fit. Controls that are hidden are
// left out, and so are the editors inside a window's panes (they are
// checked as windows of their own).
std::vector<Misfit> Check(TWinControl& root, const std::string& window);

std::string Describe(const std::vector<Misfit>& misfits);

}  // namespace fit
