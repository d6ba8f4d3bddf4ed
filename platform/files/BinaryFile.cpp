#include "platform/files/BinaryFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstring>

#include "platform/sync/AudioThread.h"

static_assert(std::endian::native == std::endian::little, "file formats are written little-endian");

namespace plat {

namespace {

std::atomic<long> callsOnAudioThread{0};
std::atomic<long> callsElsewhere{0};

void Count() noexcept {
    (IsAudioThread() ? callsOnAudioThread : callsElsewhere).fetch_add(1, std::memory_order_relaxed);
}

}  // namespace

FileCallCounts GetFileCallCounts() noexcept {
    return {callsOnAudioThread.load(std::memory_order_relaxed), callsElsewhere.load(std::memory_order_relaxed)};
}

bool WriteProtected(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

BinaryFile::~BinaryFile() { Close(); }

bool BinaryFile::Open(const std::string& path, Mode mode, std::size_t bufferBytes) {
    Close();
    if (path.empty()) return false;
    Count();
    if (mode != Mode::Read && WriteProtected(path)) {
        errno = EACCES;
        return false;
    }
    const char* m = mode == Mode::Read ? "rb" : mode == Mode::ReadWrite ? "r+b" : "w+b";
    f_ = std::fopen(path.c_str(), m);
    if (!f_) return false;
    if (bufferBytes > 0) {
        buffer_.reset(new char[bufferBytes]);
        std::setvbuf(f_, buffer_.get(), _IOFBF, bufferBytes);
    }
    last_ = Last::None;
    return true;
}

void BinaryFile::Close() {
    if (f_) {
        Count();
        std::fclose(f_);
        f_ = nullptr;
    }
    buffer_.reset();
    last_ = Last::None;
}

void BinaryFile::switchTo(Last op) {
    if (last_ != Last::None && last_ != op) ::fseeko(f_, 0, SEEK_CUR);
    last_ = op;
}

bool BinaryFile::Seek(std::uint64_t offset) {
    if (!f_) return false;
    Count();
    last_ = Last::None;
    return ::fseeko(f_, static_cast<off_t>(offset), SEEK_SET) == 0;
}

std::uint64_t BinaryFile::Tell() {
    if (!f_) return 0;
    Count();
    off_t p = ::ftello(f_);
    return p < 0 ? 0 : static_cast<std::uint64_t>(p);
}

std::uint64_t BinaryFile::Size() {
    if (!f_) return 0;
    Count();
    std::fflush(f_);
    struct stat st;
    if (fstat(fileno(f_), &st) != 0) return 0;
    return static_cast<std::uint64_t>(st.st_size);
}

std::size_t BinaryFile::Read(void* data, std::size_t bytes) {
    if (!f_ || bytes == 0) return 0;
    Count();
    switchTo(Last::Read);
    return std::fread(data, 1, bytes, f_);
}

std::size_t BinaryFile::Write(const void* data, std::size_t bytes) {
    if (!f_ || bytes == 0) return 0;
    Count();
    switchTo(Last::Write);
    return std::fwrite(data, 1, bytes, f_);
}

bool BinaryFile::Flush() {
    if (!f_) return false;
    Count();
    return std::fflush(f_) == 0;
}

bool BinaryFile::WriteAt(std::uint64_t offset, const void* data, std::size_t bytes) {
    if (!f_ || !Flush()) return false;
    Count();
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::pwrite(fileno(f_), p, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        bytes -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

bool BinaryFile::ReadU16(std::uint16_t& v) { return Read(&v, 2) == 2; }
bool BinaryFile::ReadU32(std::uint32_t& v) { return Read(&v, 4) == 4; }
bool BinaryFile::ReadId(char id[4]) { return Read(id, 4) == 4; }
bool BinaryFile::WriteU16(std::uint16_t v) { return Write(&v, 2) == 2; }
bool BinaryFile::WriteU32(std::uint32_t v) { return Write(&v, 4) == 4; }
bool BinaryFile::WriteId(const char* id) { return Write(id, 4) == 4; }

bool RemoveFile(const std::string& path) {
    if (path.empty()) return false;
    Count();
    return ::unlink(path.c_str()) == 0 || errno == ENOENT;
}

ReadWholeResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text, int& error) {
    text.clear();
    error = 0;
    Count();
    // Without waiting: opening a pipe for reading would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        return ReadWholeResult::CannotOpen;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        return ReadWholeResult::ReadFailed;
    }
    if (!S_ISREG(st.st_mode)) return ReadWholeResult::NotAFile;
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return ReadWholeResult::TooLarge;
    // The file may grow while it is read: never more than one byte past the limit.
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            if (got > maxBytes) {
                text.clear();
                return ReadWholeResult::TooLarge;
            }
            text.resize(std::min(maxBytes + 1, got * 2 + 4096));
        }
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = errno;
            text.clear();
            return ReadWholeResult::ReadFailed;
        }
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    text.resize(got);
    return ReadWholeResult::Read;
}

}  // namespace plat
