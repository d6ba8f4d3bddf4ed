/*
 * Runs the open dialog for wave files and translates names around it: a stored name is resolved to
 * a path before the dialog starts, and the chosen path is made relative again before it is
 * returned. The marking and drawing helpers serve the editors that show such a name and its
 * button.
 */
#include "modules/common/SoundFileChooser.h"

#include "app/SoundFilePaths.h"
#include "platform/forms/Graphics.h"
#include "platform/forms/MouseUpFilter.h"
#include "platform/seams/file_dialogs.h"

plat::FileDialogRequest SoundFileOpenRequest(const std::string& current) {
    plat::FileDialogRequest request;
    request.kind = plat::FileDialogKind::Open;
    request.title = "Select a Soundfile...";
    request.filter = "Wave file (*.wav)|*.wav";
    request.defaultExt = "wav";
    request.options = plat::ofFileMustExist | plat::ofPathMustExist;
    if (current.empty()) {
        std::string dir = GetLastSoundFileDir();
        if (dir.empty() || dir.back() != '/') dir += '/';
        request.fileName = dir + "*.wav";
    } else {
        request.fileName = current;
    }
    return request;
}

std::optional<std::string> ChooseSoundFile(const std::string& stored) {
    // An empty name goes on unresolved, because the request takes emptiness as the sign to start
    // in the last folder.
    const plat::FileDialogRequest request = SoundFileOpenRequest(stored.empty() ? stored : ResolveSoundFilePath(stored));
    const plat::FileDialogResult chosen = plat::FileDialogs().Run(request);
    // Cancelling returns before the last folder is touched.
    if (!chosen.ok) return std::nullopt;
    // A double click that chose the file must not click the editor as well.
    plat::DiscardPendingMouseUp();
    SetLastSoundFileDir(chosen.fileName);
    return MakeRelativeSoundFilePath(chosen.fileName);
}

std::string MarkMissingSoundFile(const std::string& shown, const std::string& stored) {
    return SoundFileExists(stored) ? shown : shown + " !";
}

void DrawOpenFolderGlyph(TBitmap& glyph) {
    glyph.SetSize(16, 14);
    TCanvas& c = glyph.Canvas();
    c.Brush().SetColor(clBtnFace);
    c.FillRect({0, 0, 16, 14});
    // The folder's back with its tab, then its front leaning open.
    c.Pen().SetColor(clBlack);
    c.Brush().SetColor(RGB(255, 255, 0));
    const TPoint back[] = {{1, 2}, {5, 2}, {6, 3}, {12, 3}, {12, 6}, {1, 12}};
    c.Polygon(back);
    c.Brush().SetColor(RGB(128, 128, 0));
    // Drawn second, so that it covers the lower part of the back.
    const TPoint front[] = {{1, 12}, {4, 6}, {15, 6}, {12, 12}};
    c.Polygon(front);
}
