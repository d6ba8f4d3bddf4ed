#pragma once
// A buffered binary file with 64-bit offsets, and the little-endian field
// helpers that file formats need. It keeps the rule that a read after a write
// (and the other way round) goes through a seek, so callers need not.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace plat {

class BinaryFile {
public:
    enum class Mode {
        Read,          // existing file, read only
        ReadWrite,     // existing file, read and write, not truncated
        CreateReadWrite  // created or truncated, read and write
    };

    BinaryFile() = default;
    ~BinaryFile();
    BinaryFile(const BinaryFile&) = delete;
    BinaryFile& operator=(const BinaryFile&) = delete;

    // bufferBytes sets the size of the stream buffer (0 keeps the default).
    // The two writing modes refuse a file that is WriteProtected, whoever runs.
    // Only a regular file opens (see OpenRegularFile), and the open never waits.
    bool Open(const std::string& path, Mode mode, std::size_t bufferBytes = 0);
    void Close();
    bool IsOpen() const { return f_ != nullptr; }

    bool Seek(std::uint64_t offset);
    std::uint64_t Tell();
    std::uint64_t Size();
    // Bytes actually read / written.
    std::size_t Read(void* data, std::size_t bytes);
    std::size_t Write(const void* data, std::size_t bytes);
    bool Flush();
    // Writes bytes at an offset, after what is buffered, without moving the
    // stream's position and without reading anything back (a seek of a
    // buffered stream may read a whole buffer). True when all were written.
    bool WriteAt(std::uint64_t offset, const void* data, std::size_t bytes);

    bool ReadU16(std::uint16_t& v);
    bool ReadU32(std::uint32_t& v);
    bool ReadId(char id[4]);
    bool WriteU16(std::uint16_t v);
    bool WriteU32(std::uint32_t v);
    bool WriteId(const char* id);

private:
    enum class Last { None, Read, Write };
    void switchTo(Last op);

    std::FILE* f_ = nullptr;
    std::unique_ptr<char[]> buffer_;
    Last last_ = Last::None;
};

// A file that is there with no write permission for anyone: the user made it
// read-only, and a privileged user, whom the system would let write it, must
// not undo that either.
bool WriteProtected(const std::string& path);

// Why a file is refused that is there but is no regular file.
inline constexpr const char* kNotAFileReason = "It is not a file but a folder, a pipe or a device.";

// Opens a regular file, and nothing else, without ever waiting. flags are those of open(2)
// (O_RDONLY, O_RDWR, O_CREAT, O_TRUNC); a created file gets mode 0666 less the umask. A pipe
// with no writer would hold the open for ever and a device or a socket never ends or never
// answers: each of them, and a folder, is refused after the open and before anything is
// read, truncated or written. The descriptor is blocking and closed on exec.
struct OpenedFile {
    int fd = -1;            // -1 when refused
    int error = 0;          // the system's reason when it could not be opened
    bool notAFile = false;  // it is there, but no regular file
};
OpenedFile OpenRegularFile(const std::string& path, int flags);

// Removes a file; true when it is gone afterwards.
bool RemoveFile(const std::string& path);

// Reads the whole of a regular file of at most maxBytes into text. A folder, a pipe, a
// device or a socket is refused before anything is read from it, so that nothing can block
// for ever or run without end.
enum class ReadWholeResult {
    Read,
    CannotOpen,  // error holds the system's reason
    NotAFile,    // a folder, a pipe, a device, a socket
    TooLarge,    // more than maxBytes
    ReadFailed   // error holds the system's reason
};
ReadWholeResult ReadRegularFile(const std::string& path, std::size_t maxBytes, std::string& text, int& error);

// Every file operation of this layer that reaches the system, counted by where
// it ran: the audio thread (see platform/sync/AudioThread.h) must make none.
struct FileCallCounts {
    long onAudioThread = 0;
    long elsewhere = 0;
};
FileCallCounts GetFileCallCounts() noexcept;

}  // namespace plat
