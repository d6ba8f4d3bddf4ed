#pragma once
// Program entry, in its order: the application object with the title
// "Sablewire" and '.' as the decimal separator, the splash window painted at
// once, the engine, the main window and every other window, the message loop.
#include <string>
#include <vector>

class TApplication;

namespace plat {
class WaveBackend;
class MidiBackend;
}  // namespace plat

namespace sw {

// The help file for an executable: its folder (up to and including the last
// '/') followed by the help's contents page, "sablhelp/contents.html"; the
// bare page path without a folder.
std::string HelpFileFor(const std::string& executable);

// Whether windows can be opened: a Qt platform that needs no display
// (offscreen), a Wayland display, or an X display whose local socket exists.
// Else `why` says what is missing.
bool DisplayAvailable(std::string& why);

// Creates the engine and the windows in the program's order, each owned by
// the application (the first form is the main window). Backends none: the
// system's devices.
void CreateProgramWindows(TApplication& app, plat::WaveBackend* wave = nullptr, plat::MidiBackend* midi = nullptr);

// The whole of program entry after the contraption makers are registered.
// Returns 0 (also when start-up failed: the failure has been shown).
int RunProgram(int argc, char** argv);

}  // namespace sw

// Sets the application's help: its file (the contents page beside the
// executable) and the page of every help context.
void SetHelpFile();
