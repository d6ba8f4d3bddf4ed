#include "core/document/SWSafeSave.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/files/BinaryFile.h"

namespace {

int SystemMakeTemp(char* pathTemplate) { return ::mkstemp(pathTemplate); }
ssize_t SystemWrite(int fd, const void* data, std::size_t bytes) { return ::write(fd, data, bytes); }
int SystemSync(int fd) { return ::fsync(fd); }
int SystemClose(int fd) { return ::close(fd); }
int SystemRename(const char* from, const char* to) { return ::rename(from, to); }

const SWSafeSave::Ops kSystemOps{SystemMakeTemp, SystemWrite, SystemSync, SystemClose, SystemRename};
const SWSafeSave::Ops* g_ops = &kSystemOps;

std::string Reason(int error) { return std::strerror(error); }

// A link is saved through: the file it points at is replaced, the link stays.
std::string ResolveLinks(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// 0 when a save may replace target (links resolved) through a file in folder, else the
// error a plain write would meet.
int Refusal(const std::string& target, const std::string& folder) {
    if (plat::WriteProtected(target)) return EACCES;
    struct stat st;
    if (::stat(target.c_str(), &st) == 0 && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return errno;
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return errno;
    return 0;
}

mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

const SWSafeSave::Ops& SWSafeSave::SystemOps() { return kSystemOps; }

SWSafeSave::ScopedOps::ScopedOps(const Ops& ops) : previous_(g_ops) { g_ops = &ops; }
SWSafeSave::ScopedOps::~ScopedOps() { g_ops = previous_; }

SWSafeSave::Temporary::Temporary(const std::string& path) : target_(ResolveLinks(path)) {
    folder_ = FolderOf(target_);
    if (const int refused = Refusal(target_, folder_)) {
        error_ = Reason(refused);
        return;
    }
    const std::size_t slash = target_.rfind('/');
    const std::string base = slash == std::string::npos ? target_ : target_.substr(slash + 1);
    std::string name = folder_ + "/." + base + ".XXXXXX";
    std::vector<char> buffer(name.begin(), name.end());
    buffer.push_back('\0');
    fd_ = g_ops->makeTemp(buffer.data());
    if (fd_ < 0) {
        error_ = Reason(errno);
        return;
    }
    temp_ = buffer.data();
    // The new file gets the old one's permissions, or the usual ones for a new file.
    struct stat st;
    ::fchmod(fd_, ::stat(target_.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode());
}

SWSafeSave::Temporary::~Temporary() {
    if (fd_ >= 0) g_ops->close(fd_);
    if (!temp_.empty() && !committed_) ::unlink(temp_.c_str());
}

bool SWSafeSave::Temporary::Fail(int code) {
    error_ = Reason(code);
    if (fd_ >= 0) g_ops->close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    temp_.clear();
    return false;
}

bool SWSafeSave::Temporary::Write(std::string_view bytes) {
    if (fd_ < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = g_ops->write(fd_, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Fail(n < 0 ? errno : ENOSPC);
        done += static_cast<std::size_t>(n);
    }
    return true;
}

bool SWSafeSave::Temporary::Commit() {
    if (fd_ < 0) return false;
    if (g_ops->sync(fd_) != 0) return Fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (g_ops->close(fd) != 0) return Fail(errno);
    if (g_ops->rename(temp_.c_str(), target_.c_str()) != 0) return Fail(errno);
    committed_ = true;
    // Make the rename itself durable; a failure here no longer risks the file.
    const int dir = ::open(folder_.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

bool SWSafeSave::MayReplace(const std::string& path, std::string& error) {
    const std::string target = ResolveLinks(path);
    const int refused = Refusal(target, FolderOf(target));
    if (refused) error = Reason(refused);
    return refused == 0;
}

bool SWSafeSave::Save(const std::string& path, std::string_view text, std::string& error) {
    Temporary temp(path);
    if (temp.IsOpen() && temp.Write(text) && temp.Commit()) return true;
    error = temp.Error();
    return false;
}
