#pragma once
// Registering a document type with the desktop: a MIME type for the
// document's extension and an application entry that opens it, both under
// the user's data folder, as the freedesktop.org shared MIME and desktop
// entry conventions have them.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace plat {

struct DesktopFileType {
    std::string mimeType;     // "application/x-sablewire"
    std::string extension;    // ".swh"
    std::string description;  // the type's comment
    std::string appId;        // file names: <appId>.desktop, <appId>.xml, icon <appId>.png
    std::string appName;      // the entry's Name
    std::string executable;   // full path of the program
    std::vector<std::uint8_t> iconPng;  // a 32 x 32 picture, or none
};

// The texts of the two files.
std::string MimePackageText(const DesktopFileType& t);
std::string DesktopEntryText(const DesktopFileType& t);
// The Exec line's program part: quoted and escaped when the path needs it.
std::string DesktopExecArgument(const std::string& path);

// Writes <data>/mime/packages/<appId>.xml, <data>/applications/<appId>.desktop
// and <data>/icons/hicolor/32x32/apps/<appId>.png. A file that already holds
// the same bytes is left alone. False when a file could not be written;
// `changed` tells whether any file was written.
bool WriteDesktopFileType(const DesktopFileType& t, const std::filesystem::path& dataFolder, bool& changed);
// Rebuilds the desktop's caches of that data folder (MIME database, entry
// cache) with the system's tools, when they are installed; waits for them.
void RefreshDesktopDatabases(const std::filesystem::path& dataFolder);

}  // namespace plat
