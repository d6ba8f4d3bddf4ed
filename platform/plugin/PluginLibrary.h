#pragma once
// A plug-in library loaded at run time: open by path, look up exported
// functions, close. No windows, no audio: the host on top decides what a
// library must export and what a failure shows.
#include <span>
#include <string>

namespace plat {

class PluginLibrary {
public:
    PluginLibrary() = default;
    // Closes the library when it is still open.
    ~PluginLibrary();
    PluginLibrary(const PluginLibrary&) = delete;
    PluginLibrary& operator=(const PluginLibrary&) = delete;

    // Loads the library with every symbol resolved now and kept to itself, so
    // two plug-ins that carry the same symbols never mix them. False with
    // Error() telling why; an open library stays open.
    bool Open(const std::string& path);
    bool IsOpen() const { return handle_ != nullptr; }
    // The exported symbol, or nullptr.
    void* Symbol(const char* name) const;
    // The first of the names that the library exports, or nullptr.
    void* FirstSymbol(std::span<const char* const> names) const;
    // From now on the library stays loaded until the program ends, whatever
    // Close does: its code may have left work behind that outlives every
    // call into it (a toolkit of its own whose handlers sit in the
    // process's event loop). Nothing when it is not open.
    void KeepLoaded();
    bool IsKeptLoaded() const { return kept_; }
    // Gives the library up (nothing when it is not open); it is unloaded
    // unless KeepLoaded was called.
    void Close();
    // Why the last Open or Close failed, in the loader's words without the
    // library's path ("file too short", "undefined symbol: x"); "" when it did not.
    const std::string& Error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string path_;
    bool kept_ = false;
    std::string error_;
};

// Masks every floating-point exception of the calling thread: a plug-in that
// left traps enabled must not turn an inexact or denormal result into a crash.
void MaskFloatingPointExceptions() noexcept;

}  // namespace plat
