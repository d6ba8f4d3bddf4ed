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

bool SWSafeSave::Save(const std::string& path, std::string_view text, std::string& error) {
    const Ops& ops = *g_ops;
    const std::string target = ResolveLinks(path);
    const std::size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : target.substr(0, slash == 0 ? 1 : slash);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);

    std::string tmpl = folder + "/." + base + ".XXXXXX";
    std::vector<char> temp(tmpl.begin(), tmpl.end());
    temp.push_back('\0');
    const int fd = ops.makeTemp(temp.data());
    if (fd < 0) {
        error = Reason(errno);
        return false;
    }
    auto fail = [&](int code) {
        error = Reason(code);
        ::unlink(temp.data());
        return false;
    };

    // The new file gets the old one's permissions, or the usual ones for a new file.
    struct stat st;
    ::fchmod(fd, ::stat(target.c_str(), &st) == 0 ? (st.st_mode & 07777) : NewFileMode());

    std::size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = ops.write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            const int code = n < 0 ? errno : ENOSPC;
            ops.close(fd);
            return fail(code);
        }
        done += static_cast<std::size_t>(n);
    }
    if (ops.sync(fd) != 0) {
        const int code = errno;
        ops.close(fd);
        return fail(code);
    }
    if (ops.close(fd) != 0) return fail(errno);
    if (ops.rename(temp.data(), target.c_str()) != 0) return fail(errno);

    // Make the rename itself durable; a failure here no longer risks the file.
    const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
