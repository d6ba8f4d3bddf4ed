// A computer without any sound output device: the program runs, and switching
// audio on says why it cannot rather than showing it on.
#include <gtest/gtest.h>

#include "app/MainFrm.h"
#include "tests/app/MainWindowKit.h"

using NoSoundDevice = mainkit::MainWindowTest;

TEST_F(NoSoundDevice, EnableAudioSaysWhyItCannot) {
    TMainForm* f = Open();
    f->EnableAudioItemClick(nullptr);
    EXPECT_FALSE(RealTimeEngine->IsAudioEnabled());
    ASSERT_EQ(messages_.shown().size(), 1u);
    EXPECT_EQ(messages_.shown()[0].caption, "Sablewire");
    EXPECT_NE(messages_.shown()[0].text.find("no sound output device"), std::string::npos);
    EXPECT_FALSE(f->EnableAudioItem->Checked());

    // Play runs the clock all the same, and says it too.
    f->PlayFromStartClick(nullptr);
    EXPECT_FALSE(RealTimeEngine->IsAudioEnabled());
    EXPECT_EQ(messages_.shown().size(), 2u);
}
