#include <cstdio>
#include <string>

#include "app/Program.h"
#include "modules/ModuleMakers.h"

int main(int argc, char** argv) {
    std::string why;
    if (!sw::DisplayAvailable(why)) {
        std::fprintf(stderr,
                     "sablewire: %s; start it on a desktop, or under a virtual display: xvfb-run -a %s\n",
                     why.c_str(), argc > 0 ? argv[0] : "sablewire");
        return 1;
    }
    // Every contraption type, in the order of the New menu, before any window.
    RegisterModuleMakers();
    return sw::RunProgram(argc, argv);
}
