#include <cstdio>
#include <string>

#include "app/MainFrm.h"
#include "app/Program.h"
#include "modules/ModuleMakers.h"
#include "modules/vst/VSTPluginMenu.h"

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
    // The plug-in folder's types come after them, when the New menu is built.
    SetPluginMenuBuilder(BuildVSTPluginMenu);
    return sw::RunProgram(argc, argv);
}
