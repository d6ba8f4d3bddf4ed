#pragma once
// Open, save and folder dialogs. The windows install the real dialogs at
// start-up; tests install a ScriptedFileDialogs that records each request and
// answers from a script.
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace plat {

enum class FileDialogKind { Open, Save, Folder };
enum FileDialogOption : unsigned {
    ofOverwritePrompt = 1,  // ask before a save replaces a file
    ofFileMustExist = 2,
    ofPathMustExist = 4,
};

struct FileDialogRequest {
    FileDialogKind kind = FileDialogKind::Open;
    std::string title;
    std::string filter;  // "description|pattern|description|pattern", patterns joined by ';'
    int filterIndex = 1;  // from 1
    std::string initialDir;
    std::string fileName;
    std::string defaultExt;  // without the dot
    unsigned options = 0;
};

struct FileDialogResult {
    bool ok = false;
    std::string fileName;
    int filterIndex = 1;
};

class FileDialogService {
public:
    virtual ~FileDialogService() = default;
    virtual FileDialogResult Run(const FileDialogRequest& request) = 0;
};

// The service in use; never null (a ScriptedFileDialogs that cancels, until one is installed).
FileDialogService& FileDialogs();
void InstallFileDialogs(FileDialogService* service);

class ScriptedFileDialogs : public FileDialogService {
public:
    FileDialogResult Run(const FileDialogRequest& request) override;
    void Answer(const std::string& fileName, int filterIndex = 1);
    void Cancel();
    std::vector<FileDialogRequest> requests() const;

private:
    mutable std::mutex m_;
    std::deque<FileDialogResult> answers_;
    std::vector<FileDialogRequest> requests_;
};

class ScopedFileDialogs {
public:
    explicit ScopedFileDialogs(FileDialogService& s);
    ~ScopedFileDialogs();
    ScopedFileDialogs(const ScopedFileDialogs&) = delete;
    ScopedFileDialogs& operator=(const ScopedFileDialogs&) = delete;

private:
    FileDialogService* previous_;
};

// "Patches (*.swh)|*.swh|All files|*.*" -> {"Patches (*.swh)", "All files (*)"}:
// one name filter per pair, ';' turned into blanks and "*.*" into "*" (so
// that names without a dot are listed); patterns that the description
// already shows at its end are not shown twice.
std::vector<std::string> FilterToNameFilters(const std::string& filter);

}  // namespace plat
