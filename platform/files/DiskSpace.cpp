#include "platform/files/DiskSpace.h"

#include <filesystem>

namespace plat {

std::optional<std::uint64_t> AvailableBytesFor(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    if (folder.empty()) folder = fs::current_path(ec);
    const fs::space_info info = fs::space(folder, ec);
    if (ec || info.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
    return static_cast<std::uint64_t>(info.available);
}

}  // namespace plat
