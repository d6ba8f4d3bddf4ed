/*
 * Checks the pool that hands out the sound and aux port processors: exclusive claims, port
 * queries, release and teardown. A test claims a processor, puts it in a signal context, connects
 * it and asks the pool about the port by number, where 0 is the sound port. Input buffers depend
 * on what the processor is connected to, while output buffers also need a processed block. The
 * pool is one shared instance, so its processors are destroyed after each test to keep claims from
 * carrying over.
 */
#include "core/patch/SWIOContraptionPool.h"

#include <gtest/gtest.h>

#include "core/patch/SWAuxIn.h"
#include "core/patch/SWAuxOut.h"
#include "core/patch/SWSoundIn.h"
#include "core/patch/SWSoundOut.h"
#include "core/signal/MGDynSigContext.h"
#include "tests/core/patch/SWIOTestKit.h"

namespace {

class IOPool : public ::testing::Test {
protected:
    // Runs before the fixture's members are destroyed, so the processors leave the context while
    // it still exists.
    void TearDown() override { SWIOContraptionPool::DestroyInstance(); }
    SWIOContraptionPool& pool = SWIOContraptionPool::Instance();
    MGDynSigContext context;
};

}  // namespace

TEST_F(IOPool, EachPortIsClaimedOnceAndGivesBackTheSameProcessor) {
    SWSoundIn* in = pool.ClaimSoundIn();
    ASSERT_NE(in, nullptr);
    EXPECT_EQ(pool.ClaimSoundIn(), nullptr);
    EXPECT_EQ(pool.GetSoundIn(), in);
    SWAuxOut* out3 = pool.ClaimAuxOut(3);
    ASSERT_NE(out3, nullptr);
    EXPECT_EQ(pool.ClaimAuxOut(3), nullptr);
    EXPECT_NE(pool.ClaimAuxOut(4), nullptr);
    // Aux numbers start at 1, since 0 belongs to the sound port. Bad numbers get null and claim
    // nothing.
    for (int bad : {0, 8, -1}) {
        EXPECT_EQ(pool.ClaimAuxIn(bad), nullptr);
        EXPECT_EQ(pool.ClaimAuxOut(bad), nullptr);
    }
    EXPECT_TRUE(pool.IsInputPortInUse(0));
    EXPECT_TRUE(pool.IsOutputPortInUse(3));
    // Input and output claims are separate: port 0 is taken as an input here but still free as an
    // output.
    EXPECT_FALSE(pool.IsOutputPortInUse(0));
    EXPECT_FALSE(pool.IsInputPortInUse(9));

    // A released SoundIn comes back with its initial settings.
    in->SetContext(&context);
    // Each value differs from the one expected after the next claim, so a setting that was not
    // restored would show.
    in->useADC.SetValue(false);
    in->loop.SetValue(true);
    in->loopDelay.SetValue(250.0);
    in->inputFile.SetValue("/nowhere.wav");
    pool.ReleaseSoundIn();
    EXPECT_EQ(in->GetContext(), nullptr);
    EXPECT_EQ(pool.GetSoundIn(), nullptr);
    EXPECT_EQ(pool.ClaimSoundIn(), in);
    EXPECT_TRUE(in->useADC.GetValue());
    EXPECT_FALSE(in->loop.GetValue());
    EXPECT_EQ(in->loopDelay.GetValue(), 0.0);
    EXPECT_EQ(in->inputFile.GetValue(), "");

    SWSoundOut* so = pool.ClaimSoundOut();
    so->recordDuration.SetValue(5);
    pool.ReleaseSoundOut();
    EXPECT_EQ(pool.ClaimSoundOut(), so);
    EXPECT_EQ(so->recordDuration.GetValue(), 300);
    EXPECT_EQ(so->GetRecorderState(), SWSoundOut::kNoFile);
}

TEST_F(IOPool, AnInputIsLiveOnlyWhileItFeedsATerminal) {
    SWAuxIn* in = pool.ClaimAuxIn(2);
    MGSignal* l = nullptr;
    MGSignal* r = nullptr;
    EXPECT_FALSE(pool.IsInputPortLive(2)) << "claimed, in no context";
    in->SetContext(&context);
    EXPECT_FALSE(pool.IsInputPortLive(2)) << "feeds nothing audible";
    EXPECT_FALSE(pool.GetInputPortBuffers(2, l, r));
    EXPECT_EQ(l, nullptr);

    SWAuxOut* out = pool.ClaimAuxOut(1);
    out->SetContext(&context);
    // Only outlet 0 is connected, yet the port turns live and hands out both outlet signals.
    ASSERT_TRUE(context.Connect(in, 0, out, 0));
    EXPECT_TRUE(pool.IsInputPortLive(2));
    ASSERT_TRUE(pool.GetInputPortBuffers(2, l, r));
    EXPECT_EQ(l, &in->OutletSignal(0));
    EXPECT_EQ(r, &in->OutletSignal(1));

    pool.ReleaseAuxIn(2);
    EXPECT_FALSE(pool.IsInputPortLive(2));
    EXPECT_FALSE(pool.GetInputPortBuffers(2, l, r));
}

TEST_F(IOPool, AnOutputHasBuffersOnlyOnceItRanSinceItsClaim) {
    iokit::SourcePipe source(&context);
    source.left = 0.25f;
    SWAuxOut* out = pool.ClaimAuxOut(5);
    out->SetContext(&context);
    // Feeds only the right inlet, so the left one shows what an unconnected inlet yields.
    ASSERT_TRUE(context.Connect(&source, 0, out, 1));
    const MGSignal* l = nullptr;
    const MGSignal* r = nullptr;
    EXPECT_FALSE(pool.GetOutputPortBuffers(5, l, r)) << "claimed, not yet run";
    EXPECT_EQ(l, nullptr);

    context.ProcessBlock();
    ASSERT_TRUE(pool.GetOutputPortBuffers(5, l, r));
    EXPECT_EQ(l, &MGSilentSignal) << "an unconnected inlet reads silence";
    EXPECT_EQ((*r)[0], 0.25f);

    // The latched signals point into the graph: a released port forgets them, so a
    // reader can never reach a deleted source through it.
    pool.ReleaseAuxOut(5);
    EXPECT_FALSE(pool.GetOutputPortBuffers(5, l, r));
    EXPECT_EQ(pool.ClaimAuxOut(5), out);
    // Claiming again does not bring the old buffers back; the processor has to run again first.
    EXPECT_FALSE(pool.GetOutputPortBuffers(5, l, r));

    SWSoundOut* so = pool.ClaimSoundOut();
    EXPECT_FALSE(pool.GetOutputPortBuffers(0, l, r));
    so->SetContext(&context);
    context.ProcessBlock();
    EXPECT_TRUE(pool.GetOutputPortBuffers(0, l, r));
    EXPECT_EQ(l, &MGSilentSignal);
}

TEST_F(IOPool, DestroyingDeletesTheProcessorsAndTheNextClaimMakesNewOnes) {
    SWAuxIn* in = pool.ClaimAuxIn(1);
    in->SetContext(&context);
    pool.ClaimSoundOut()->SetContext(&context);
    SWIOContraptionPool::DestroyInstance();
    EXPECT_TRUE(context.GetAllPipes().empty()) << "they left the context first";
    // The same reference is used after DestroyInstance, so the pool object must stay usable and
    // merely report its ports as free.
    EXPECT_FALSE(pool.IsInputPortInUse(1));
    EXPECT_FALSE(pool.IsOutputPortInUse(0));
    EXPECT_NE(pool.ClaimAuxIn(1), nullptr);
}
