#include "core/document/SWSafeSave.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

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
    const std::size_t slash = target_.rfind('/');
    folder_ = slash == std::string::npos ? "." : target_.substr(0, slash == 0 ? 1 : slash);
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

bool SWSafeSave::Save(const std::string& path, std::string_view text, std::string& error) {
    Temporary temp(path);
    if (temp.IsOpen() && temp.Write(text) && temp.Commit()) return true;
    error = temp.Error();
    return false;
}
