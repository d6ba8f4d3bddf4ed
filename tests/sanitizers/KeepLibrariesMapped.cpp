// Built into the module tests of the address-sanitizer build only.
//
// Leaks are looked for when the tests end. By then a plug-in library, or the graphics driver
// that a plug-in's editor brought in, may have been unloaded: its code can no longer be named
// in a report, and what its globals still held looks lost. So here a library once loaded stays
// mapped: a leak report then names the code that made it, and the suppressions can tell
// third-party code from ours. The unloading itself is tested in the other builds.
#include <dlfcn.h>

extern "C" int dlclose(void*) noexcept { return 0; }
