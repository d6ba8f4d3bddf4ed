#pragma once
// The free space of the file system a file would be written to.
#include <cstdint>
#include <optional>
#include <string>

namespace plat {

// Bytes available to the user on the file system of the path's folder (the
// path itself need not exist); nothing when it cannot be found.
std::optional<std::uint64_t> AvailableBytesFor(const std::string& path);

}  // namespace plat
