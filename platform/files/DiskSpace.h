#pragma once
// The free space of the file system a file would be written to.
#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// Bytes available to the user on the file system of the path's folder (the
// path itself need not exist); nothing when it cannot be found.
std::optional<std::uint64_t> AvailableBytesFor(const std::string& path);

// While it lives, AvailableBytesFor answers this for every path (tests: a
// disk that is full, or a size that cannot be found).
class ScopedAvailableBytes {
public:
    explicit ScopedAvailableBytes(std::optional<std::uint64_t> bytes);
    ~ScopedAvailableBytes();
    ScopedAvailableBytes(const ScopedAvailableBytes&) = delete;
    ScopedAvailableBytes& operator=(const ScopedAvailableBytes&) = delete;

private:
    std::optional<std::uint64_t> bytes_;
    const ScopedAvailableBytes* previous_;
    friend std::optional<std::uint64_t> AvailableBytesFor(const std::string& path);
};

}  // namespace plat
