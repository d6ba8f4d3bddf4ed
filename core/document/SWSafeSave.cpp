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

// As many links as the system follows in one name.
constexpr int kMaxLinks = 40;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
}

// Where a plain write would put the bytes: a symbolic link (a chain of them, dangling or not)
// is followed to the name it points at, so that the link stays and what it names is saved. A
// chain that does not end here ends as a link, which is refused as the system refuses it.
std::string ResolveLinks(std::string path) {
    for (int step = 0; step < kMaxLinks; ++step) {
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(path.c_str(), target, sizeof target);
        if (n <= 0 || static_cast<std::size_t>(n) == sizeof target) return path;
        const std::string to(target, static_cast<std::size_t>(n));
        path = to.front() == '/' ? to : FolderOf(path) + "/" + to;
    }
    return path;
}

// Empty when a save may replace target (links resolved) through a file in folder, else why
// not: what a plain write would meet, and more. Only a regular file is replaced: a pipe, a
// device, a socket or a folder in its place stays as it is.
std::string Refusal(const std::string& target, const std::string& folder) {
    if (plat::WriteProtected(target)) return Reason(EACCES);
    struct stat st;
    if (::lstat(target.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return Reason(ELOOP);
        if (!S_ISREG(st.st_mode)) return plat::kNotAFileReason;
        if (::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0) return Reason(errno);
    }
    if (::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return Reason(errno);
    return {};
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
    error_ = Refusal(target_, folder_);
    if (!error_.empty()) return;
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
    struct stat st;
    if (::stat(target_.c_str(), &st) != 0) {
        ::fchmod(fd_, NewFileMode());
        return;
    }
    // The new file is the old one's: its owner and group first (root saving another user's
    // document must leave it theirs), then its permissions, which a change of owner may cut.
    // Where the system allows neither, the saver keeps what it may (the group, when it is one
    // of theirs): the file was theirs to write, and the save goes ahead as a plain write would.
    if ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd_, st.st_uid, st.st_gid) != 0)
        (void)::fchown(fd_, static_cast<uid_t>(-1), st.st_gid);
    ::fchmod(fd_, st.st_mode & 07777);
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
    const std::string refused = Refusal(target, FolderOf(target));
    if (!refused.empty()) error = refused;
    return refused.empty();
}

bool SWSafeSave::Save(const std::string& path, std::string_view text, std::string& error) {
    Temporary temp(path);
    if (temp.IsOpen() && temp.Write(text) && temp.Commit()) return true;
    error = temp.Error();
    return false;
}
