#pragma once
// The main window's place on the screen, kept in "Main Window": maximized or
// not, the normal rectangle, and whether the status bar shows.
class TForm;
class TControl;

void SaveWindowPlacement(TForm& form, TControl& statusBar);
// Without a stored place the window opens maximized. A stored size larger
// than the screen (by more than 10 pixels) is cut to it, and a window whose
// left or top lies beyond the screen is centred on that axis.
void LoadWindowPlacement(TForm& form, TControl& statusBar);
