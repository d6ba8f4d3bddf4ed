// The players of sample files, just read from a document or a paste and played at once: the
// files start loading as their names are read, Play waits for them, and the first block on the
// audio thread sounds them.
#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>

#include "core/patch/MGSignalProcessor.h"
#include "core/patch/SWContraption.h"
#include "core/patch/SWContraptionFactory.h"
#include "core/patch/SWContraptionMaker.h"
#include "modules/ModuleMakers.h"
#include "modules/common/SWSampleFileLoader.h"
#include "platform/sync/AudioThread.h"
#include "tests/TempDir.h"
#include "tests/core/AllocCounter.h"
#include "tests/modules/ModuleRig.h"
#include "tests/modules/common/WaveFiles.h"

TEST(PlayersFirstBlock, AJustReadPlayerSoundsItsFileInTheFirstAudioBlock) {
    RegisterModuleMakers();
    testkit::TempDir tmp;
    // Half scale throughout, mono, one second.
    const std::string file =
        testkit::WriteWave(tmp.Path("half.wav"), 44100, 1, 44100, [](unsigned, int) { return 16384; });
    const struct {
        const char* type;
        std::string properties;
        float firstSample;  // what sample 0 holds, or 0 where only some sound is sure
    } players[] = {
        // Full volumes, voice 0 gated at step 1 only: 0.5 x 0.75 from the first sample on.
        {"Drums", "{ 1, 0, 0, \"" + file + "\", \"\", \"\", \"\", \"\", 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }",
         0.375f},
        // One bar, unstretched: the file from its start.
        {"LoopPlayer", "{ \"" + file + "\", 1, 0, 0, 0 }", 0.5f},
        // The first grain starts at the first sample, its envelope rising from near silence.
        {"BubbleBlower", "{ \"" + file + "\" }", 0.0f},
    };
    for (const auto& p : players) {
        SWContraptionMaker* maker = SWContraptionFactory::Instance().FindMaker(p.type);
        ASSERT_NE(maker, nullptr) << p.type;
        std::unique_ptr<SWContraption> c(maker->CreateContraption(""));
        ASSERT_NE(c, nullptr) << p.type;
        std::istringstream line(p.properties);
        c->ReadFromText(line);
        // What Play waits for; a loaded machine may take longer than Play would.
        ASSERT_TRUE(SWSampleFileLoader::Instance().WaitUntilLoaded(30000)) << p.type;

        testkit::Rig<MGSignalProcessor> rig(*c->GetProcessor());
        rig.Play(120, 0.0);
        {
            plat::AudioThreadScope audio;
            AllocCounter count;
            rig.Render(1);
            EXPECT_EQ(count.Allocations(), 0) << p.type;
        }
        const testkit::Track& out = rig.Out(0);
        ASSERT_EQ(out.size(), MGBlockSize) << p.type;
        if (p.firstSample != 0.0f) {
            EXPECT_EQ(out[0], p.firstSample) << p.type;
        }
        EXPECT_GT(testkit::Peak(out), 0.0f) << p.type << ": the first block sounds the file";
    }
}
