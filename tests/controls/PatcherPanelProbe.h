#pragma once
// What the patcher view did, for tests: how often it drew its whole scene
// (the measure of a rebuild's work), and how many lines those drawings drew.
#include "controls/KWPatcherPanel.h"

struct KWPatcherPanelProbe {
    static long SceneRenders(const KWPatcherPanel& p) { return p.sceneRenders_; }
    static long LinesDrawn(const KWPatcherPanel& p) { return p.linesDrawn_; }
};
