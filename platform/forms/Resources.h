#pragma once
// The program's own resources (pictures, clips) by type and name. Names
// compare without regard to case, as resource names do. No Qt here.
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

// Adds or replaces a resource.
void RegisterResource(const std::string& type, const std::string& name, std::vector<std::uint8_t> data);
// The bytes of a resource, or nullptr. The bytes stay valid until the same
// resource is registered again.
const std::vector<std::uint8_t>* FindResource(const std::string& type, const std::string& name);

}  // namespace plat
