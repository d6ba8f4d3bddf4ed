#pragma once
// Registers the document type ".swh" at every start: the settings store gets
// the type's classic values (the extension's class "Sablewire.Document", its
// description, icon and open command), and the desktop gets a MIME type and an
// application entry under the user's data folder.
#include <filesystem>
#include <string>

#include "platform/shell/DesktopFileType.h"

namespace sw {
inline constexpr const char* kDocumentMimeType = "application/x-sablewire";

// What the desktop is told for this executable.
plat::DesktopFileType DocumentFileType(const std::string& executable);
// Writes the store's values and the desktop's files in dataFolder; the
// desktop's caches are rebuilt when a file changed and refresh is set.
void RegisterFileTypeIn(const std::filesystem::path& dataFolder, const std::string& executable, bool refresh);
}  // namespace sw

// For the running program, in the user's data folder.
void RegisterFileType();
