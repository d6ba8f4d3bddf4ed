// Shared main of the window tests: the layer's application object, offscreen,
// with the program's face and LC_NUMERIC "C", and the in-memory services (no
// box or dialog can block a test run).
#include <cstdlib>

#include <gtest/gtest.h>

#include <string>

#include "platform/forms/Forms.h"
#include "platform/forms/UiFont.h"
#include "tests/OwnUserFolders.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    // For the whole run, set before the application object (Qt reads them once).
    const testkit::OwnUserFolders userFolders;
    TApplication app(argc, argv, plat::AppSetup::Tests);
    // Another face in place of the program's, to measure how a candidate
    // fits the windows ("Family:pixels", the pixels standing for the
    // 11-pixel dialog font).
    if (const char* face = std::getenv("SW_UI_FACE")) {
        const std::string spec = face;
        const auto colon = spec.rfind(':');
        plat::UiFace f = plat::ProgramUiFace();
        f.family = spec.substr(0, colon);
        if (colon != std::string::npos) f.dialogPixels = std::stoi(spec.substr(colon + 1));
        plat::SetUiFace(f);
    }
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
