/*
 * Turns sound-file paths into short stored names and back by trying an ordered folder list, and
 * remembers where the file dialogs were last used. Load fills the list from the settings store and
 * Save writes it back. MakeRelative strips the first folder that begins a path; Resolve joins the
 * folders to a name until one gives an existing file. The free functions at the end forward to one
 * shared store. The last-used folders last for the run, as Save writes the search folders alone.
 */
#include "app/SoundFilePaths.h"

#include <filesystem>

#include "app/SettingsKeys.h"
#include "platform/registry/Registry.h"
#include "platform/shell/UserFolders.h"

namespace fs = std::filesystem;

namespace {

const char* const kKey = "SFPaths";

std::string PathValue(std::size_t i) { return "Path_" + std::to_string(i); }

// An empty folder stays empty, because adding '/' would turn it into the root. "/snd" becomes
// "/snd/", and "/snd/" is left alone.
std::string WithSeparator(std::string folder) {
    if (!folder.empty() && folder.back() != '/') folder += '/';
    return folder;
}

// The error_code overload makes a missing or unreachable path answer false instead of throwing.
// Symbolic links are followed, and a directory answers false.
bool IsFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

}  // namespace

std::string ExecutableFolder() {
    std::error_code ec;
    // Linux links this name to the running executable, so the result does not depend on the
    // working directory or on how the program was started.
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (ec || exe.empty()) return {};
    return WithSeparator(exe.parent_path().string());
}

std::string ExtractDirectory(std::string_view path) {
    auto cut = path.rfind('/');
    if (cut == std::string_view::npos) return {};
    if (cut == 0) return "/";
    return std::string(path.substr(0, cut));
}

SoundFilePathStore::SoundFilePathStore(std::string programFolder)
    : programFolder_(programFolder.empty() ? ExecutableFolder() : WithSeparator(std::move(programFolder))) {}

void SoundFilePathStore::Load() {
    const std::string key = sw::SettingsKey(kKey);
    auto& s = plat::Settings();
    std::vector<std::string> folders;
    for (std::size_t i = 0;; ++i) {
        // The type test ends the scan at a missing or non-string value. An empty string does not
        // end it and is dropped below: "/a", "", "/b" loads as "/a/", "/b/".
        if (s.ValueType(plat::RegRoot::CurrentUser, key, PathValue(i)) != plat::RegType::String) break;
        folders.push_back(s.ReadString(plat::RegRoot::CurrentUser, key, PathValue(i)));
    }
    std::lock_guard<std::mutex> g(m_);
    folders_.clear();
    for (auto& f : folders)
        if (!f.empty()) folders_.push_back(WithSeparator(std::move(f)));
}

void SoundFilePathStore::Save() const {
    const std::string key = sw::SettingsKey(kKey);
    auto& s = plat::Settings();
    // Works on a copy, so the lock is already released when the settings store is written.
    const auto folders = Folders();
    plat::SettingsBatch batch(s);
    s.CreateKey(plat::RegRoot::CurrentUser, key);
    for (std::size_t i = 0; i < folders.size(); ++i)
        s.WriteString(plat::RegRoot::CurrentUser, key, PathValue(i), folders[i]);
    // Going from five folders to three deletes Path_3 and Path_4 and stops at the missing Path_5.
    // Left in place, they would be read back by the next Load.
    for (std::size_t i = folders.size(); s.ValueExists(plat::RegRoot::CurrentUser, key, PathValue(i)); ++i)
        if (!s.DeleteValue(plat::RegRoot::CurrentUser, key, PathValue(i))) break;
}

std::vector<std::string> SoundFilePathStore::Folders() const {
    std::lock_guard<std::mutex> g(m_);
    return folders_;
}

void SoundFilePathStore::SetFolders(std::vector<std::string> folders) {
    std::vector<std::string> clean;
    // Order and duplicates are kept; the order decides which folder wins in MakeRelative and
    // Resolve.
    for (auto& f : folders)
        if (!f.empty()) clean.push_back(WithSeparator(std::move(f)));
    std::lock_guard<std::mutex> g(m_);
    folders_ = std::move(clean);
}

std::string SoundFilePathStore::ProgramFolder() const {
    std::lock_guard<std::mutex> g(m_);
    return programFolder_;
}

std::string SoundFilePathStore::MakeRelative(std::string_view path) const {
    if (path.empty()) return {};
    std::vector<std::string> candidates;
    {
        std::lock_guard<std::mutex> g(m_);
        candidates = folders_;
        // Comes last, so a search folder wins over the program's. An unknown program folder is
        // left out, as an empty prefix would match every path.
        if (!programFolder_.empty()) candidates.push_back(programFolder_);
    }
    // A pure text comparison; the disk is not consulted. With "/snd/" listed, "/snd/kit/a.wav"
    // becomes "kit/a.wav", while "/sndx/a.wav" stays whole because the folder's final '/' must
    // match too. The first match wins, even if a later folder is longer.
    for (const auto& folder : candidates)
        if (path.size() > folder.size() && path.substr(0, folder.size()) == folder)
            return std::string(path.substr(folder.size()));
    return std::string(path);
}

std::string SoundFilePathStore::Resolve(std::string_view stored) const {
    if (stored.empty()) return {};
    // "/snd/" + "/home/a.wav" would name another file that may exist.
    if (stored.front() == '/') return std::string(stored);
    std::vector<std::string> candidates;
    {
        std::lock_guard<std::mutex> g(m_);
        candidates = folders_;
        if (!programFolder_.empty()) candidates.push_back(programFolder_);
    }
    // For "kit/a.wav" with "/snd/" and "/home/u/" listed, "/snd/kit/a.wav" is tried first, then
    // "/home/u/kit/a.wav". The disk is asked on each call, so a file added later is found without
    // a reload.
    for (const auto& folder : candidates) {
        std::string full = folder + std::string(stored);
        if (IsFile(full)) return full;
    }
    return std::string(stored);
}

bool SoundFilePathStore::Exists(std::string_view stored) const {
    if (stored.empty()) return false;
    // A relative name found under no folder comes back unchanged, so it is then tested against the
    // working directory.
    return IsFile(Resolve(stored));
}

void SoundFilePathStore::SetLastDocumentDir(std::string_view path) {
    // A path without '/' yields an empty folder, which clears the remembered one and brings back
    // the fallback.
    std::string dir = ExtractDirectory(path);
    std::lock_guard<std::mutex> g(m_);
    lastDocumentDir_ = std::move(dir);
}

// Takes a reference so that the member is first read here, under the lock. Callers pass the member
// itself; copying it beforehand would read it unlocked.
std::string SoundFilePathStore::FirstKnownDir(const std::string& mine) const {
    {
        std::lock_guard<std::mutex> g(m_);
        if (!mine.empty()) return mine;
        if (!lastDocumentDir_.empty()) return lastDocumentDir_;
    }
    // Not the program's folder, where a user's files do not belong.
    return plat::DocumentsFolder().string();
}

std::string SoundFilePathStore::GetLastDocumentDir() const { return FirstKnownDir(lastDocumentDir_); }

void SoundFilePathStore::SetLastSoundFileDir(std::string_view path) {
    std::string dir = ExtractDirectory(path);
    std::lock_guard<std::mutex> g(m_);
    lastSoundFileDir_ = std::move(dir);
}

std::string SoundFilePathStore::GetLastSoundFileDir() const { return FirstKnownDir(lastSoundFileDir_); }

void SoundFilePathStore::SetLastExportDir(std::string_view path) {
    std::string dir = ExtractDirectory(path);
    std::lock_guard<std::mutex> g(m_);
    lastExportDir_ = std::move(dir);
}

std::string SoundFilePathStore::GetLastExportDir() const { return FirstKnownDir(lastExportDir_); }

SoundFilePathStore& SoundFilePaths() {
    // Built on the first call, which also looks up the executable's folder; C++ makes that
    // initialization thread-safe.
    static SoundFilePathStore store;
    return store;
}

// Until this has run or SetFolders is called, names resolve against the program's folder alone.
void LoadSoundFilePaths() { SoundFilePaths().Load(); }
void SaveSoundFilePaths() { SoundFilePaths().Save(); }
std::string MakeRelativeSoundFilePath(std::string_view path) { return SoundFilePaths().MakeRelative(path); }
std::string ResolveSoundFilePath(std::string_view stored) { return SoundFilePaths().Resolve(stored); }
bool SoundFileExists(std::string_view stored) { return SoundFilePaths().Exists(stored); }
void SetLastDocumentDir(std::string_view path) { SoundFilePaths().SetLastDocumentDir(path); }
std::string GetLastDocumentDir() { return SoundFilePaths().GetLastDocumentDir(); }
void SetLastSoundFileDir(std::string_view path) { SoundFilePaths().SetLastSoundFileDir(path); }
std::string GetLastSoundFileDir() { return SoundFilePaths().GetLastSoundFileDir(); }
void SetLastExportDir(std::string_view path) { SoundFilePaths().SetLastExportDir(path); }
std::string GetLastExportDir() { return SoundFilePaths().GetLastExportDir(); }
