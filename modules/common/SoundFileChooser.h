#pragma once
// The sound-file chooser of the sample players' editors: the open dialog
// titled "Select a Soundfile...", starting at the current file or in the last
// sound-file folder, which a choice updates.
#include <optional>
#include <string>

#include "platform/seams/file_dialogs.h"

// That dialog's request, starting at `current` (a path as it stands) or, when
// empty, in the last sound-file folder.
plat::FileDialogRequest SoundFileOpenRequest(const std::string& current);

// The stored form of the file the user chose (relative to the sound-file
// folders where it can be), or nothing when the dialog was cancelled.
std::optional<std::string> ChooseSoundFile(const std::string& stored);

// A stored name as the editors show it: followed by " !" when it does not
// resolve to an existing file (an empty name too).
std::string MarkMissingSoundFile(const std::string& shown, const std::string& stored);

class TBitmap;
// The picture of the open button beside a file name: an opening folder.
void DrawOpenFolderGlyph(TBitmap& glyph);
