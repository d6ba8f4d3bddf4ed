#pragma once
// What a user can name where a file belongs that is no file: a named pipe that nobody writes
// to (opening it to read waits for a writer, reading it waits for data), a device that never
// ends, a socket and a folder. The pipe, the socket and the folder are made in a test's own
// folder.
//
// ReturnsWithoutWaiting runs a call on a thread of its own. A call that has not returned after
// ten seconds is taken to wait on the pipe: it is freed (the pipe opened from the other end,
// drained and fed, until the call returns), so that the test fails instead of hanging. One
// that does not return even so (it reads the device without end) ends the test program.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/TempDir.h"

namespace testkit {

class SpecialFiles {
public:
    struct Entry {
        std::string what;
        std::string path;
    };

    explicit SpecialFiles(const TempDir& dir)
        : pipe_(dir.Path("pipe.wav")), socket_(dir.Path("socket.wav")), folder_(dir.Path("folder.wav")) {
        if (::mkfifo(pipe_.c_str(), 0600) != 0) throw std::runtime_error("cannot make a named pipe");
        std::filesystem::create_directory(folder_);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        if (socket_.size() >= sizeof address.sun_path) throw std::runtime_error("the socket's path is too long");
        std::memcpy(address.sun_path, socket_.c_str(), socket_.size() + 1);
        socketFd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (socketFd_ < 0 || ::bind(socketFd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
            throw std::runtime_error("cannot make a socket");
    }
    ~SpecialFiles() { ::close(socketFd_); }
    SpecialFiles(const SpecialFiles&) = delete;
    SpecialFiles& operator=(const SpecialFiles&) = delete;

    const std::string& Pipe() const { return pipe_; }
    // The pipe, the device, the socket and the folder.
    std::vector<Entry> All() const {
        return {{"a named pipe", pipe_}, {"/dev/zero", "/dev/zero"}, {"a socket", socket_}, {"a folder", folder_}};
    }
    // Those in the test's folder, for what would replace a file by its name: a test must not
    // risk the system's device.
    std::vector<Entry> Made() const { return {{"a named pipe", pipe_}, {"a socket", socket_}, {"a folder", folder_}}; }
    // Each is still what it was: nothing replaced or removed it.
    bool Untouched() const {
        struct stat p, s, f;
        return ::lstat(pipe_.c_str(), &p) == 0 && S_ISFIFO(p.st_mode) && ::lstat(socket_.c_str(), &s) == 0 &&
               S_ISSOCK(s.st_mode) && ::lstat(folder_.c_str(), &f) == 0 && S_ISDIR(f.st_mode);
    }

    bool ReturnsWithoutWaiting(const std::function<void()>& call) const {
        std::atomic<bool> done{false};
        std::thread t([&] {
            call();
            done = true;
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done && std::chrono::steady_clock::now() < until) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const bool waited = !done;
        const auto last = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done) {
            if (std::chrono::steady_clock::now() > last) {
                std::fprintf(stderr, "A call given what is no file never returned.\n");
                std::_Exit(1);
            }
            Free();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        t.join();
        return !waited;
    }

private:
    void Free() const {
        const int fd = ::open(pipe_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) return;
        char bytes[4096];
        while (::read(fd, bytes, sizeof bytes) > 0) {
        }
        std::memset(bytes, 0, sizeof bytes);
        if (::write(fd, bytes, sizeof bytes) < 0) {
        }
        ::close(fd);
    }

    std::string pipe_, socket_, folder_;
    int socketFd_ = -1;
};

}  // namespace testkit
