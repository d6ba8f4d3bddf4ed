/*
 * Finds the free space for a path by asking the file system of its folder, unless g_answer points
 * at an override.
 */
#include "platform/files/DiskSpace.h"

#include <atomic>
#include <filesystem>

namespace plat {
namespace {
std::atomic<const ScopedAvailableBytes*> g_answer{nullptr};
}  // namespace

ScopedAvailableBytes::ScopedAvailableBytes(std::optional<std::uint64_t> bytes)
    : bytes_(bytes), previous_(g_answer.exchange(this)) {}

// Each override restores the one it replaced, so nested ones must end in reverse order of
// creation.
ScopedAvailableBytes::~ScopedAvailableBytes() { g_answer.store(previous_); }

std::optional<std::uint64_t> AvailableBytesFor(const std::string& path) {
    if (const ScopedAvailableBytes* answer = g_answer.load()) return answer->bytes_;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path folder = fs::path(path).parent_path();
    // A bare file name has no parent path.
    if (folder.empty()) folder = fs::current_path(ec);
    const fs::space_info info = fs::space(folder, ec);
    if (ec || info.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
    return static_cast<std::uint64_t>(info.available);
}

}  // namespace plat
