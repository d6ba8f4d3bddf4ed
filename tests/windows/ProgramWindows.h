#pragma once
// The program's windows as it makes them at start, on in-memory sound and
// MIDI devices with the settings, data and plug-in folders in a temporary
// folder: the main window, the editor of one contraption of every
// registered type that has one (the tests' own plug-in among them), and
// every dialog, each filled as the user sees it.
#include <functional>
#include <string>

class SWContraption;
class TForm;

namespace fit {

using WindowVisit = std::function<void(const std::string& name, TForm& window)>;

// Builds the windows once for the run (later calls reuse them).
void OpenProgram();

// Shows each window in turn and calls visit while it shows: the dialogs
// that run modally are visited inside their own modal loop.
void ForEachWindow(const WindowVisit& visit);

// The contraption of a type made for its editor, or nullptr.
SWContraption* ContraptionOf(const std::string& type);

// A window of the program by its name ("ExportAsWaveForm"), or nullptr.
TForm* ProgramWindow(const std::string& name);

}  // namespace fit
