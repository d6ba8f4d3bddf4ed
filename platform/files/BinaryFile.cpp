/*
 * Puts a buffered stream and a few whole-file helpers on top of descriptors that are known to
 * belong to regular files. BinaryFile::Open and ReadRegularFile both get their descriptor by way
 * of OpenRegular; the first hands it to a stdio stream, the second reads it directly and closes it
 * on return. Read and Write go through switchTo, which uses last_ to notice a change of direction.
 * Operations report to Count, which adds to one of two process-wide totals chosen by the calling
 * thread.
 */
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

// Relaxed order is enough, since the totals guard no other data. Two loads are not one snapshot,
// so calls may be counted between them.
std::atomic<long> callsOnAudioThread{0};
std::atomic<long> callsElsewhere{0};

void Count() noexcept {
    (IsAudioThread() ? callsOnAudioThread : callsElsewhere).fetch_add(1, std::memory_order_relaxed);
}

// Returns either a descriptor or fd -1 with error or notAFile set. Every refusal after a
// successful open falls through to the close at the end.
OpenedFile OpenRegular(const std::string& path, int flags) {
    OpenedFile out;
    // Without waiting: opening a pipe would wait for the other end. Truncating waits until the
    // file is known to be a regular one.
    const int fd = ::open(path.c_str(), (flags & ~O_TRUNC) | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
        // Copied first, because the stat below may overwrite errno.
        out.error = errno;
        // What the system will not open at all, such as a socket, is no regular file either.
        struct stat st;
        out.notAFile = out.error == ENXIO && ::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode);
        return out;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        out.error = errno;
    } else if (!S_ISREG(st.st_mode)) {
        out.notAFile = true;
    } else if ((flags & O_TRUNC) && ::ftruncate(fd, 0) != 0) {
        out.error = errno;
    } else {
        // The flags are read and written back so that only O_NONBLOCK changes; it was wanted for
        // the open alone.
        const int status = ::fcntl(fd, F_GETFL);
        if (status == -1 || ::fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
            out.error = errno;
        } else {
            out.fd = fd;
            return out;
        }
    }
    ::close(fd);
    return out;
}

}  // namespace

FileCallCounts GetFileCallCounts() noexcept {
    return {callsOnAudioThread.load(std::memory_order_relaxed), callsElsewhere.load(std::memory_order_relaxed)};
}

bool WriteProtected(const std::string& path) {
    struct stat st;
    // Tests the write bits of owner, group and others: 0444 is protected, 0644 is not, as 0644 &
    // 0222 leaves 0200. A path that cannot be examined counts as unprotected, which lets a new
    // file be created.
    return ::stat(path.c_str(), &st) == 0 && (st.st_mode & 0222) == 0;
}

BinaryFile::~BinaryFile() { Close(); }

bool BinaryFile::Open(const std::string& path, Mode mode, std::size_t bufferBytes) {
    // The previous file is closed even when the new open fails, so after false the object is
    // closed.
    Close();
    if (path.empty()) return false;
    Count();
    if (mode != Mode::Read && WriteProtected(path)) {
        errno = EACCES;
        return false;
    }
    // ReadWrite has no O_CREAT, so a missing file is an error in that mode.
    const int flags = mode == Mode::Read ? O_RDONLY : mode == Mode::ReadWrite ? O_RDWR : O_RDWR | O_CREAT | O_TRUNC;
    const OpenedFile opened = OpenRegular(path, flags);
    if (opened.fd < 0) {
        errno = opened.notAFile ? EINVAL : opened.error;
        return false;
    }
    // The descriptor already did what "w+" would: created and truncated.
    f_ = ::fdopen(opened.fd, mode == Mode::Read ? "rb" : "r+b");
    if (!f_) {
        // The close may change errno, and callers need the reason fdopen gave.
        const int error = errno;
        ::close(opened.fd);
        errno = error;
        return false;
    }
    // The buffer has to be set before the first transfer on the stream, and it stays owned by
    // buffer_.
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
        // fclose still writes out of buffer_, so the buffer is released only afterwards.
        std::fclose(f_);
        f_ = nullptr;
    }
    buffer_.reset();
    last_ = Last::None;
}

void BinaryFile::switchTo(Last op) {
    // C requires a repositioning between reading and writing on one stream. Moving by 0 keeps the
    // place: ReadU32 at offset 0 followed by WriteU32 writes at offset 4.
    if (last_ != Last::None && last_ != op) ::fseeko(f_, 0, SEEK_CUR);
    last_ = op;
}

bool BinaryFile::Seek(std::uint64_t offset) {
    if (!f_) return false;
    Count();
    // The seek is itself the repositioning, so the next transfer may go either way.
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
    // Buffered bytes are not yet part of the size the system reports; without the flush, 10 bytes
    // just written to a new file could be missing.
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
    // Older buffered bytes must go out first, or they could later land on top of what is written
    // here.
    if (!f_ || !Flush()) return false;
    Count();
    const char* p = static_cast<const char*>(data);
    while (bytes > 0) {
        const ssize_t n = ::pwrite(fileno(f_), p, bytes, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        // A short write continues where it stopped: if 60 of 100 bytes went out, the next round
        // writes 40 at offset + 60.
        p += n;
        bytes -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
    return true;
}

// The bytes are copied straight into the value, which is right only on a little-endian machine: 34
// 12 in the file reads as 0x1234. After a short read the result is false and v may be partly
// overwritten.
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

OpenedFile OpenRegularFile(const std::string& path, int flags) {
    Count();
    return OpenRegular(path, flags);
}

ReadWholeResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text, int& error) {
    text.clear();
    error = 0;
    const OpenedFile opened = OpenRegularFile(path, O_RDONLY);
    // Tested before fd, which is -1 in this case too.
    if (opened.notAFile) return ReadWholeResult::NotAFile;
    if (opened.fd < 0) {
        error = opened.error;
        return ReadWholeResult::CannotOpen;
    }
    const int fd = opened.fd;
    // Closes the descriptor on every return below.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (::fstat(fd, &st) != 0) {
        error = errno;
        return ReadWholeResult::ReadFailed;
    }
    if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return ReadWholeResult::TooLarge;
    // The file may grow while it is read: never more than one byte past the limit.
    text.resize(static_cast<std::size_t>(st.st_size) + 1);
    // The spare byte lets an unchanged file end without growing the text: 100 bytes give room for
    // 101, and once 100 are read the next read returns 0.
    std::size_t got = 0;
    for (;;) {
        if (got == text.size()) {
            if (got > maxBytes) {
                text.clear();
                return ReadWholeResult::TooLarge;
            }
            // Grows quickly but stops at maxBytes + 1, the size that proves the file too large.
            // With a high limit, 101 becomes 4298.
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
