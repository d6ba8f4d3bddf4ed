#include "platform/plugin/PluginLibrary.h"

#include <dlfcn.h>
#include <fenv.h>

namespace plat {

PluginLibrary::~PluginLibrary() { Close(); }

bool PluginLibrary::Open(const std::string& path) {
    if (handle_) return true;
    dlerror();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
        const char* why = dlerror();
        error_ = why ? why : "the library could not be loaded";
        // The loader names the library first; whoever shows the reason names it already.
        const std::string named = path + ": ";
        if (error_.size() > named.size() && error_.compare(0, named.size(), named) == 0) error_.erase(0, named.size());
        return false;
    }
    path_ = path;
    error_.clear();
    return true;
}

void* PluginLibrary::Symbol(const char* name) const { return handle_ ? dlsym(handle_, name) : nullptr; }

void* PluginLibrary::FirstSymbol(std::span<const char* const> names) const {
    for (const char* name : names)
        if (void* s = Symbol(name)) return s;
    return nullptr;
}

void PluginLibrary::KeepLoaded() {
    if (!handle_ || kept_) return;
    // Opening the loaded library again with this flag marks it for the
    // loader: no dlclose unloads it any more.
    if (void* again = dlopen(path_.c_str(), RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE)) {
        dlclose(again);
        kept_ = true;
    }
}

void PluginLibrary::Close() {
    if (!handle_) return;
    dlerror();
    if (dlclose(handle_) != 0) {
        const char* why = dlerror();
        error_ = why ? why : "the library could not be unloaded";
    }
    handle_ = nullptr;
}

void MaskFloatingPointExceptions() noexcept { fedisableexcept(FE_ALL_EXCEPT); }

}  // namespace plat
