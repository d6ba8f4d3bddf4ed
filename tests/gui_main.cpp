// Shared main of the window tests: the layer's application object, offscreen,
// with the pinned font and LC_NUMERIC "C", and the in-memory services (no box
// or dialog can block a test run).
#include <cstdlib>

#include <gtest/gtest.h>

#include "platform/forms/Forms.h"

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    TApplication app(argc, argv, plat::AppSetup::Tests);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
