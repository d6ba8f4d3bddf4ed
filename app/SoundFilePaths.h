#pragma once
// The sound-file search folders and the last-used folders of the file dialogs.
//
// A sound file is stored by the name it has under the first search folder (or
// the program's folder) that holds it, so a patch keeps finding its samples
// after the folder moves, as long as the folder is listed. Paths follow Linux
// rules: '/' separates, names compare case-sensitively, and an absolute name
// is never looked up under a folder.
//
// The store is process-wide. A worker thread may resolve names while the
// user-interface thread replaces the folder list: every call works on a copy
// taken under the store's lock, and no file-system call runs under it.
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

class SoundFilePathStore {
public:
    // programFolder: the executable's folder unless given (tests).
    explicit SoundFilePathStore(std::string programFolder = {});

    // Reads "SFPaths" ("Path_0", "Path_1", ... up to the first missing one).
    void Load();
    // Writes the folders as "Path_0".. and deletes the stale values after them.
    void Save() const;

    // Each folder ends with '/'; one without gets it, empty ones are dropped.
    std::vector<std::string> Folders() const;
    void SetFolders(std::vector<std::string> folders);
    // The program's folder, with its trailing '/'.
    std::string ProgramFolder() const;

    std::string MakeRelative(std::string_view path) const;
    std::string Resolve(std::string_view stored) const;
    bool Exists(std::string_view stored) const;

    // Each dialog starts in its own last folder, else in the last document
    // folder, else in the user's documents folder (never the program's).
    void SetLastDocumentDir(std::string_view path);
    std::string GetLastDocumentDir() const;
    void SetLastSoundFileDir(std::string_view path);
    std::string GetLastSoundFileDir() const;
    void SetLastExportDir(std::string_view path);
    std::string GetLastExportDir() const;

private:
    // mine (one of the last folders, read under the lock) when set, else the last document
    // folder, else the documents folder.
    std::string FirstKnownDir(const std::string& mine) const;

    mutable std::mutex m_;
    std::vector<std::string> folders_;
    std::string programFolder_;  // with its '/'
    std::string lastDocumentDir_, lastSoundFileDir_, lastExportDir_;  // empty until set
};

// The program's store.
SoundFilePathStore& SoundFilePaths();

void LoadSoundFilePaths();
void SaveSoundFilePaths();
// The stored form of a sound file's path: relative to the first search folder
// (then the program folder) that is a proper prefix of it, else the path itself.
std::string MakeRelativeSoundFilePath(std::string_view path);
// The path to open for a stored name: the first existing search folder + name,
// then program folder + name; else the name itself (an absolute one always).
std::string ResolveSoundFilePath(std::string_view stored);
bool SoundFileExists(std::string_view stored);

void SetLastDocumentDir(std::string_view path);
std::string GetLastDocumentDir();
void SetLastSoundFileDir(std::string_view path);
std::string GetLastSoundFileDir();
void SetLastExportDir(std::string_view path);
std::string GetLastExportDir();

// The folder of a path without its trailing '/' ("/a/b.wav" -> "/a"); the
// root for a file in it ("/b.wav" -> "/"); empty when the path has no '/'.
std::string ExtractDirectory(std::string_view path);

// The executable's folder with a trailing '/' (empty when it cannot be found).
std::string ExecutableFolder();
