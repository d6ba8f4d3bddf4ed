// Built into the module tests of the address-sanitizer build only.
//
// Leaks are looked for when the tests end. By then a plug-in library, or the graphics driver
// that a plug-in's editor brought in, may have been unloaded: its code can no longer be named
// in a report, and what its globals still held looks lost. So here a third-party library once
// loaded stays mapped: a leak report then names the code that made it, and the suppressions
// can tell third-party code from ours.
//
// The project's own test plug-ins (they export testvst_log) are unloaded for real, as in every
// other build: a use of a plug-in library that the program has given up shows here.
#include <dlfcn.h>

extern "C" int dlclose(void* handle) noexcept {
    using Close = int (*)(void*);
    static const Close unload = reinterpret_cast<Close>(dlsym(RTLD_NEXT, "dlclose"));
    if (unload && dlsym(handle, "testvst_log")) return unload(handle);
    return 0;
}
