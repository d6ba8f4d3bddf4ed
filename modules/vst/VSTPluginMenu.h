#pragma once
// The plug-in folders made into contraption types: every library ("*.so")
// under the folder "VSTplugins" beside the executable, and then under the
// system's plug-in folders (plat::PluginSearchFolders), becomes a
// VSTContraptionMaker, registered after the static makers, with an item in
// the New menu's plug-in submenu; each subfolder that holds a library becomes
// a submenu of its own. Libraries are not loaded by the scan: a file is listed
// when it is a library this program can load (its own word size and machine)
// whose symbol table shows a plug-in entry point. So the shared core of a
// plug-in family, a 32-bit plug-in beside a 64-bit program, and a file that
// cannot be read as a library are not listed.
//
// Makers live for the whole run (a plug-in's teardown at exit has crashed
// hosts before, so they are never unloaded then).
#include <string>
#include <vector>

#include "platform/forms/Controls.h"

class TMenuItem;
class VSTContraptionMaker;

// Scans the plug-in folders into submenu (items whose OnClick is onClick and
// whose Tag is their maker's factory index); true when a library was found.
// The main window captions the submenu "VST Plugins" and shows it only then.
bool BuildVSTPluginMenu(TMenuItem& submenu, const TNotifyEvent& onClick);

// Scans the folders in order, each recursively, for files ending in
// extension, into parent: subfolders first (each with what it holds, sorted by
// caption regardless of case; a subfolder's name met again under a later
// folder adds to the same submenu), then the libraries (sorted the same way,
// after the folders). A library found twice is listed once (see the source
// for what counts). Sets found when a library was found. A library already
// scanned keeps its maker.
void ScanVSTPluginFolders(const std::vector<std::string>& folders, const std::string& extension, TMenuItem& parent,
                          const TNotifyEvent& onClick, bool& found);

// The plug-in folders in the order they are scanned: the executable's folder
// + "/VSTplugins" first.
std::vector<std::string> VSTPluginFolders();

// The plug-in makers made so far, in scan order.
const std::vector<VSTContraptionMaker*>& VSTPluginMakers();
// Ends every plug-in maker and unloads its library (tests; no contraption of
// theirs may be alive).
void ReleaseVSTPluginMakers();
