// Values a document can hold but no control makes: every player renders them without a
// crash, a hang, a read out of bounds (run under the sanitizer build) or a NaN.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "modules/bassline/SWBassline.h"
#include "modules/drums/SWDrums.h"
#include "modules/harmonics/SWAdditive10.h"
#include "modules/loopplayer/SWLoopPlayer.h"
#include "tests/TempDir.h"
#include "tests/modules/ModuleRig.h"
#include "tests/modules/common/WaveFiles.h"

namespace {

// Renders single players whose property tables, tempo and clock position hold extreme values, and
// checks that each outlet stays finite. A case is a row of data: how to make the processor, its
// table text, and the tempo and position to play from. The one test writes the sound files first,
// then for each row makes a new processor, reads the table with the folder filled in, and renders
// with the clock running and then stopped. A new extreme needs only another row.
struct Case {
    const char* what;
    std::function<std::unique_ptr<MGSignalProcessor>()> make;
    std::string properties;  // the table text, with $ for the folder of the test files
    double tempo;
    double position;
};

// Returns the player as its base class, so that one table can hold makers for different players.
template <class P>
std::unique_ptr<MGSignalProcessor> Make() {
    return std::make_unique<P>();
}

// Replaces the first $ until none is left: with the folder /tmp/t, "$/cut.wav" becomes
// "/tmp/t/cut.wav". The search starts again from the beginning each time, so the folder itself
// must not contain a $.
std::string Expand(std::string text, const std::string& folder) {
    for (size_t at; (at = text.find('$')) != std::string::npos;) text.replace(at, 1, folder);
    return text;
}

}  // namespace

TEST(HostileValues, RenderWithoutCrashHangOrNaN) {
    testkit::TempDir tmp;
    // Covers the whole 16-bit range, from -32768 to 32767. The products are unsigned, so large
    // frame numbers wrap round instead of overflowing.
    auto noise = [](unsigned i, int c) { return int((i * 7919u + unsigned(c) * 104729u) % 65536u) - 32768; };
    testkit::WriteTruncatedWave(tmp.Path("cut.wav"), 44100, 2, 100000, 300, noise);
    testkit::WriteTruncatedWave(tmp.Path("cutm.wav"), 22050, 1, 100000, 3, noise);
    testkit::WriteWave(tmp.Path("one.wav"), 44100, 1, 1, noise);
    testkit::WriteWave(tmp.Path("s.wav"), 44100, 2, 661600, noise);

    // Five ones followed by five integers that include both ends of the int range; the first two
    // drum cases share them.
    const std::string drumsPattern = "1, 1, 1, 1, 1, -1, -1, -2147483648, 2147483647, 1431655765";
    const Case cases[] = {
        {"drums: truncated, missing and one-frame files, every gate, a stopped clock's position far below 0",
         Make<SWDrums>,
         "{ 1, 0, 1, \"$/cut.wav\", \"$/cutm.wav\", \"$/missing.wav\", \"$/one.wav\", \"\", " + drumsPattern +
             ", 0, 0, 0, 0, 0 }",
         0.0, -1e12},
        {"drums: huge tempo, an export pre-roll below 0", Make<SWDrums>,
         "{ 1, 0, 0, \"$/cut.wav\", \"$/cutm.wav\", \"$/s.wav\", \"$/one.wav\", \"$/cut.wav\", " + drumsPattern +
             ", 1, 0, 1, 0, 1 }",
         1e9, -23.8},
        {"drums: a position beyond what ticks can count", Make<SWDrums>,
         "{ 1, 0, 1, \"$/s.wav\", \"\", \"\", \"\", \"\", 1, 1, 1, 1, 1, -1, 0, 0, 0, 0, 0, 0, 0, 0, 0 }", 120, 1e300},
        {"loop player: BarCount 0", Make<SWLoopPlayer>, "{ \"$/cut.wav\", 0, 1, 0, 0 }", 0.0, 17.3},
        {"loop player: BarCount below 0, Phase at the smallest int", Make<SWLoopPlayer>,
         "{ \"$/s.wav\", -5, 1, -2147483648, 0 }", 1e9, -23.8},
        {"loop player: the largest BarCount and Phase", Make<SWLoopPlayer>,
         "{ \"$/s.wav\", 2147483647, 0, 2147483647, 0 }", 999, 1e15},
        {"loop player: a file of one frame read unstretched from far behind", Make<SWLoopPlayer>,
         "{ \"$/cutm.wav\", 3, 0, -1000, 0 }", 1, -1e9},
        {"bass line: note bytes over 127, every extreme mask", Make<SWBassline>,
         "{ 1, 0, 5, 0.5, 1, 1, 0, 1, 1, 1, 1, -1, -1, 1431655765, 200 255 128 129 -1 -128 0 300 , "
         "127 1 -127 -1 255 0 256 1000  }",
         1e9, -23.8},
        {"bass line: overdrive -1, a cutoff and sweep depth that overflow", Make<SWBassline>,
         "{ 1, 0, 0, 1e300, 1e300, 1e300, 1e300, 0, -1, 1e300, 1e300, -1, -1, -1, 255 255 255 255 1 1 1 1 , "
         "36 36 36 36 36 36 36 36  }",
         0.0, -1e12},
        {"bass line: a position beyond what ticks can count", Make<SWBassline>,
         "{ 1, 0, 0, 0.5, 0, 0.5, 0.5, 0, 0, 0, 0, -1, 0, 0, 36 36 36 36 36 36 36 36 , "
         "36 36 36 36 36 36 36 36  }",
         120, -1e300},
        {"additive: frequencies below 0 and beyond the floats", Make<SWAdditive10>,
         "{ 1e300, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1 }", 120, 0},
        {"additive: a frequency below 0", Make<SWAdditive10>, "{ -5000, 1, 1, -1, 1, 1, 1, 1, 1, 1, 1, 1 }", 120, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto p = c.make();
        ASSERT_TRUE(testkit::ReadTable(*p, Expand(c.properties, tmp.str())));
        p->Reset();
        // The rig works on the processor made above and does not make its own. Being declared
        // later, it is destroyed first, while the processor still exists.
        testkit::Rig rig(*p);
        rig.context.SetTempo(120);
        // Fails only if a tempo of 0 is accepted. For the other tempos the result does not matter,
        // since a huge value may be refused or limited as long as the rendering stays finite.
        EXPECT_FALSE(rig.context.SetTempo(c.tempo) && c.tempo == 0.0) << "a tempo of 0 is refused";
        // The position is set before the clock starts, so the very first block is already rendered
        // from the extreme place.
        rig.context.SetClockPosition(c.position);
        rig.context.StartClock();
        rig.Render(300);
        rig.context.StopClock();
        // Some blocks with the clock stopped follow, so that the tails and the stopped state are
        // covered by the same check.
        rig.Render(20);
        for (int o = 0; o < p->GetOutletCount(); ++o) EXPECT_TRUE(testkit::AllFinite(rig.Out(o))) << "outlet " << o;
    }
}
