#pragma once
// The plug-in folder made into contraption types: every library ("*.so")
// under the folder "VSTplugins" beside the executable becomes a
// VSTContraptionMaker, registered after the static makers, with an item in
// the New menu's plug-in submenu; each subfolder that holds a library becomes
// a submenu of its own. Libraries are not loaded by the scan.
//
// Makers live for the whole run (a plug-in's teardown at exit has crashed
// hosts before, so they are never unloaded then).
#include <string>
#include <vector>

#include "platform/forms/Controls.h"

class TMenuItem;
class VSTContraptionMaker;

// Scans the plug-in folder beside the executable into submenu (items whose
// OnClick is onClick and whose Tag is their maker's factory index); true when
// a library was found. The main window captions the submenu "VST Plugins"
// and shows it only then.
bool BuildVSTPluginMenu(TMenuItem& submenu, const TNotifyEvent& onClick);

// Scans folder recursively for files ending in extension: subfolders first
// (each with what it holds, sorted by caption regardless of case), then the
// libraries (sorted the same way, after the folders). Sets found when a
// library was found here or below. A library already scanned keeps its maker.
void ScanVSTPluginFolder(const std::string& folder, const std::string& extension, TMenuItem& parent,
                         const TNotifyEvent& onClick, bool& found);

// The plug-in folder: the executable's folder + "/VSTplugins".
std::string VSTPluginFolder();

// The plug-in makers made so far, in scan order.
const std::vector<VSTContraptionMaker*>& VSTPluginMakers();
// Ends every plug-in maker and unloads its library (tests; no contraption of
// theirs may be alive).
void ReleaseVSTPluginMakers();
