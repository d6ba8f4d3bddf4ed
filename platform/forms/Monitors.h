#pragma once
// The screens' work areas: the part of a screen that windows may use (without
// panels and docks), for the screen nearest a point or a rectangle.
#include "platform/forms/Geometry.h"

namespace plat {
TRect WorkAreaOfPoint(TPoint p);
// The screen that shares the most area with r, else the one nearest its centre.
TRect WorkAreaOfRect(const TRect& r);
int MonitorCount();
}  // namespace plat
