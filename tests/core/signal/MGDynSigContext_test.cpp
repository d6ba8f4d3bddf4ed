#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <limits>
#include <sstream>
#include <thread>
#include <vector>

#include "core/signal/MGDynSigContext.h"
#include "core/signal/MGOutletLimiter.h"
#include "core/signal/MGTicks.h"
#include "tests/core/AllocCounter.h"

namespace {

using Order = std::vector<MGDynSigPipe*>;

// Each outlet = its constant plus the sum of every inlet; remembers what each inlet read.
class Node : public MGDynSigPipe {
public:
    Node(MGDynSigContext* c, int inlets, int outlets, float constant = 0.0f)
        : MGDynSigPipe(c, inlets, outlets), constant_(constant), lastIn(size_t(inlets)) {}

    void Process() override {
        ++processed;
        clockSeen = GetContext()->GetClockPosition();
        for (int i = 0; i < GetInletCount(); ++i) lastIn[size_t(i)].Copy(InletSignal(i));
        for (int o = 0; o < GetOutletCount(); ++o) {
            MGSignal& out = OutletSignal(o);
            out.Fill(constant_);
            for (const MGSignal& in : lastIn) out.Add(in);  // a self-loop's inlet is this outlet
        }
    }
    void Reset() override { ++resets; }
    void ClearMemory() override { ++clears; }

    float constant_;
    std::vector<MGSignal> lastIn;
    int processed = 0;
    int resets = 0;
    int clears = 0;
    double clockSeen = 0.0;
};

class Graph : public ::testing::Test {
protected:
    Node* Make(int inlets, int outlets, float constant = 0.0f) { return new Node(&ctx, inlets, outlets, constant); }
    MGDynSigContext ctx;
};

}  // namespace

TEST_F(Graph, SourcesRunBeforeTheirConsumers) {
    // S feeds X and Y; X and Y feed terminal T on inlets 0 and 1; A feeds B feeds T's inlet 0 too.
    Node* t = Make(2, 0);
    Node* y = Make(1, 1);
    Node* x = Make(1, 1);
    Node* s = Make(0, 1);
    Node* b = Make(1, 1);
    Node* a = Make(0, 1);
    ASSERT_TRUE(ctx.Connect(s, 0, x, 0));
    ASSERT_TRUE(ctx.Connect(s, 0, y, 0));
    ASSERT_TRUE(ctx.Connect(x, 0, t, 0));
    ASSERT_TRUE(ctx.Connect(y, 0, t, 1));
    ASSERT_TRUE(ctx.Connect(a, 0, b, 0));
    ASSERT_TRUE(ctx.Connect(b, 0, t, 0));
    EXPECT_EQ(ctx.GetUpdateList(), (Order{s, x, a, b, y, t}));
    EXPECT_TRUE(ctx.GetActiveLimiters().empty());
}

TEST_F(Graph, TerminalsAreTheOnlyRoots) {
    Node* src = Make(0, 1, 1.0f);
    Node* mid = Make(1, 1);
    ctx.Connect(src, 0, mid, 0);
    ctx.ProcessBlock();
    EXPECT_TRUE(ctx.GetUpdateList().empty()) << "nothing ends in a terminal";
    EXPECT_EQ(src->processed, 0);

    Node* t1 = Make(1, 0);  // scheduled at once, without a rebuild
    EXPECT_EQ(ctx.GetUpdateList(), (Order{t1}));
    Node* t2 = Make(1, 0);
    ctx.Connect(mid, 0, t2, 0);
    EXPECT_EQ(ctx.GetUpdateList(), (Order{t1, src, mid, t2})) << "terminals in registration order";
    ctx.ProcessBlock();
    EXPECT_EQ(t1->processed, 1);
    EXPECT_EQ(t2->lastIn[0][0], 1.0f);

    Node* stray = Make(0, 1);  // feeds nothing: never processed, never reset
    ctx.Reset();
    ctx.ProcessBlock();
    EXPECT_EQ(stray->processed, 0);
    EXPECT_EQ(stray->resets, 0);
    EXPECT_EQ(src->resets, 1);
    EXPECT_EQ(t2->resets, 1);
}

TEST_F(Graph, AnInletWithTwoSourcesSumsThemAndFallsBackWhenOneGoes) {
    Node* a = Make(0, 1, 1.0f);
    Node* b = Make(0, 1, 2.0f);
    Node* t = Make(1, 0);
    ctx.Connect(a, 0, t, 0);
    EXPECT_EQ(&t->InletSignal(0), &a->OutletSignal(0)) << "one source is shared, not copied";

    ctx.Connect(b, 0, t, 0);
    const MGSignal* mix = &t->InletSignal(0);
    EXPECT_NE(mix, &a->OutletSignal(0));
    EXPECT_EQ((*mix)[0], 0.0f) << "a new mix buffer is silent";
    ctx.ProcessBlock();
    EXPECT_EQ(t->lastIn[0][17], 3.0f);

    ctx.Connect(a, 0, t, 0);  // the same connection again is summed twice
    ctx.ProcessBlock();
    EXPECT_EQ(t->lastIn[0][17], 4.0f);
    EXPECT_EQ(&t->InletSignal(0), mix) << "the mix buffer stays while two or more sources are left";

    EXPECT_TRUE(ctx.Disconnect(a, 0, t, 0));
    EXPECT_TRUE(ctx.Disconnect(a, 0, t, 0));
    EXPECT_EQ(&t->InletSignal(0), &b->OutletSignal(0));
    ctx.ProcessBlock();
    EXPECT_EQ(t->lastIn[0][17], 2.0f);

    EXPECT_TRUE(ctx.Disconnect(b, 0, t, 0));
    EXPECT_EQ(&t->InletSignal(0), &MGSilentSignal);
}

// Many sources are added in connection order, so the rounding is that of adding them one by one.
TEST_F(Graph, ManySourcesAreSummedInConnectionOrder) {
    const float values[] = {1e8f, 1.0f, -1e8f, 0.5f, 3.0f, -7.25f, 1e-3f, 2e7f, -2e7f, 0.1f, 5.0f};
    Node* t = Make(1, 0);
    for (size_t n = 1; n <= std::size(values); ++n) {
        Node* s = Make(0, 1, values[n - 1]);
        ctx.Connect(s, 0, t, 0);
        ctx.ProcessBlock();
        float expected = values[0];
        for (size_t k = 1; k < n; ++k) expected += values[k];
        for (unsigned i : {0u, 131u, MGBlockSize - 1}) ASSERT_EQ(t->lastIn[0][i], expected) << n << " sources";
    }
}

TEST_F(Graph, DisconnectingWhatIsNotConnectedChangesNothing) {
    Node* a = Make(0, 1, 1.0f);
    Node* b = Make(0, 1, 2.0f);
    Node* c = Make(0, 1, 5.0f);
    Node* t = Make(2, 0);
    ctx.Connect(a, 0, t, 0);
    ctx.Connect(b, 0, t, 1);
    ctx.Connect(c, 0, t, 1);
    const Order before = ctx.GetUpdateList();

    EXPECT_TRUE(ctx.Disconnect(b, 0, t, 0)) << "in range, not connected: true";
    EXPECT_TRUE(ctx.Disconnect(a, 0, t, 1));
    EXPECT_EQ(&t->InletSignal(0), &a->OutletSignal(0)) << "the single source keeps its shared signal";
    EXPECT_EQ(t->GetInlet(1).sources.Count(), 2u);
    EXPECT_EQ(ctx.GetUpdateList(), before);
    a->OutletSignal(0).Fill(1.0f);  // still a live buffer of its own
    ctx.ProcessBlock();
    EXPECT_EQ(t->lastIn[0][0], 1.0f);
    EXPECT_EQ(t->lastIn[1][0], 7.0f);
}

TEST_F(Graph, IndicesOutOfRangeOrForeignPipesAreRefused) {
    MGDynSigContext other;
    Node* a = Make(1, 2);
    Node* t = Make(2, 0);
    Node* foreign = new Node(&other, 1, 1);
    Node* unattached = new Node(nullptr, 1, 1);
    struct Case {
        MGDynSigPipe* src;
        int o;
        MGDynSigPipe* dst;
        int i;
    } cases[] = {{a, 2, t, 0}, {a, 0, t, 2}, {a, -1, t, 0}, {a, 0, t, -1},
                 {foreign, 0, t, 0}, {a, 0, foreign, 0}, {unattached, 0, t, 0}, {nullptr, 0, t, 0}};
    for (const Case& c : cases) {
        EXPECT_FALSE(ctx.Connect(c.src, c.o, c.dst, c.i));
        EXPECT_FALSE(ctx.Disconnect(c.src, c.o, c.dst, c.i));
    }
    EXPECT_TRUE(t->GetInlet(0).sources.Empty());
    EXPECT_TRUE(a->GetOutlet(0).destinations.Empty());
    delete unattached;
}

TEST_F(Graph, APipeFedByItselfReadsItsOwnPreviousBlockThroughALimiter) {
    Node* p = Make(1, 1, 0.25f);
    Node* t = Make(1, 0);
    ctx.Connect(p, 0, t, 0);
    ctx.Connect(p, 0, p, 0);
    ASSERT_EQ(ctx.GetActiveLimiters().size(), 1u);
    EXPECT_EQ(ctx.GetActiveLimiters()[0]->sourcePipe, p);
    EXPECT_EQ(ctx.GetActiveLimiters()[0]->outletIndex, 0);

    ctx.ProcessBlock();
    EXPECT_EQ(p->lastIn[0][0], 0.0f) << "an outlet that has not run yet reads silence";
    EXPECT_EQ(t->lastIn[0][5], 0.25f) << "a consumer after the source reads the fresh output";
    const MGSignal limited = p->OutletSignal(0);
    EXPECT_NE(limited[5], 0.25f) << "the outlet is limited in place at the end of the block";
    ctx.ProcessBlock();
    for (unsigned i = 0; i < MGBlockSize; ++i) ASSERT_EQ(p->lastIn[0][i], limited[i]);
}

// Before an export the graph forgets what was played: every outlet (which a loop reads a block
// late) and every limiter (its gain, its DC blocker, its dither) as they were made, and each
// pipe's own memory. A live Reset keeps them.
TEST_F(Graph, ClearingMemoryStartsTheLoopsAsMadeWhereResetDoesNot) {
    Node* t = Make(2, 0);
    Node* loud = Make(1, 1, 4.0f);  // drives its limiter into an attack
    Node* quiet = Make(1, 1, 1e-3f);  // quiet enough for the dither to show
    Node* unscheduled = Make(1, 1);
    ctx.Connect(loud, 0, t, 0);
    ctx.Connect(loud, 0, loud, 0);
    ctx.Connect(quiet, 0, t, 1);
    ctx.Connect(quiet, 0, quiet, 0);
    ASSERT_EQ(ctx.GetActiveLimiters().size(), 2u);
    auto play = [&] {
        std::vector<float> heard;
        for (int b = 0; b < 3; ++b) {
            ctx.ProcessBlock();
            for (const MGSignal& in : t->lastIn) heard.insert(heard.end(), in.Data(), in.Data() + MGBlockSize);
        }
        return heard;
    };
    const std::vector<float> made = play();
    EXPECT_LT(ctx.GetActiveLimiters()[0]->gain, 1.0f);

    ctx.Reset();
    EXPECT_NE(play(), made) << "live playing keeps its memories";
    {
        AllocCounter count;
        ctx.ClearMemory();
        EXPECT_EQ(count.Allocations(), 0);
    }
    for (Node* n : {t, loud, quiet, unscheduled}) EXPECT_EQ(n->clears, 1);
    EXPECT_EQ(play(), made);
}

TEST_F(Graph, OneLimiterPerLoopClosingOutlet) {
    // T <- B <- A, and B closes two loops into A through two inlets; C closes one through outlet 1.
    Node* t = Make(1, 0);
    Node* b = Make(1, 1);
    Node* a = Make(3, 2);
    Node* c = Make(1, 2);
    ctx.Connect(b, 0, t, 0);
    ctx.Connect(a, 0, b, 0);
    ctx.Connect(b, 0, a, 0);
    ctx.Connect(b, 0, a, 1);
    ctx.Connect(a, 1, c, 0);
    ctx.Connect(c, 1, a, 2);
    EXPECT_EQ(ctx.GetUpdateList(), (Order{c, a, b, t}));
    ASSERT_EQ(ctx.GetActiveLimiters().size(), 2u);
    EXPECT_EQ(ctx.GetActiveLimiters()[0]->sourcePipe, b);
    EXPECT_EQ(ctx.GetActiveLimiters()[1]->sourcePipe, a);
    EXPECT_EQ(ctx.GetActiveLimiters()[1]->outletIndex, 1);
}

TEST_F(Graph, ALimiterFoundAgainKeepsItsStateAndGoesWithItsLoop) {
    Node* t = Make(1, 0);
    Node* b = Make(1, 1, 4.0f);  // loud: drives the limiter into its attack
    Node* a = Make(1, 1);
    Node* other = Make(1, 1);
    ctx.Connect(b, 0, t, 0);
    ctx.Connect(a, 0, b, 0);
    ctx.Connect(b, 0, a, 0);
    ctx.Connect(b, 0, other, 0);
    ASSERT_EQ(ctx.GetActiveLimiters().size(), 1u);
    MGDynSigContext::OutletLimiter* l = ctx.GetActiveLimiters()[0];
    for (int k = 0; k < 3; ++k) ctx.ProcessBlock();
    EXPECT_EQ(l->state, MGDynSigContext::OutletLimiter::Attack);
    EXPECT_LT(l->gain, 1.0f);
    const float gain = l->gain, slope = l->slope;
    const int counter = l->counter;

    Node* t2 = Make(1, 0);
    ctx.Connect(other, 0, t2, 0);  // a rebuild that finds the same loop
    ASSERT_EQ(ctx.GetActiveLimiters().size(), 1u);
    EXPECT_EQ(ctx.GetActiveLimiters()[0], l);
    EXPECT_EQ(l->gain, gain);
    EXPECT_EQ(l->slope, slope);
    EXPECT_EQ(l->counter, counter);

    // The loop-closing connection goes while B still feeds others: the limiter stays until a rebuild.
    ctx.Disconnect(b, 0, a, 0);
    EXPECT_EQ(ctx.GetActiveLimiters().size(), 1u);
    ctx.RebuildOrder();
    EXPECT_TRUE(ctx.GetActiveLimiters().empty());
}

TEST_F(Graph, ARemovedPipeLeavesNoLimiterAndNoConnectionBehind) {
    Node* t = Make(1, 0);
    Node* b = Make(1, 1);
    Node* a = Make(2, 1);
    Node* x = Make(0, 1);
    ctx.Connect(b, 0, t, 0);
    ctx.Connect(a, 0, b, 0);
    ctx.Connect(b, 0, a, 0);
    ctx.Connect(x, 0, a, 1);
    ASSERT_EQ(ctx.GetActiveLimiters().size(), 1u);

    delete b;
    EXPECT_TRUE(ctx.GetActiveLimiters().empty());
    EXPECT_EQ(ctx.GetUpdateList(), (Order{t}));
    EXPECT_EQ(&t->InletSignal(0), &MGSilentSignal);
    EXPECT_TRUE(a->GetOutlet(0).destinations.Empty());
    EXPECT_EQ(ctx.GetAllPipes(), (Order{t, a, x}));
    ctx.ProcessBlock();

    delete t;
    EXPECT_TRUE(ctx.GetTerminalPipes().empty());
    EXPECT_TRUE(ctx.GetUpdateList().empty());
}

// A pipe that goes takes each of its references along, also those it holds twice, and the
// others keep their order, so the sum of an inlet stays in connection order.
TEST_F(Graph, ARemovedPipeTakesEveryReferenceAndLeavesTheOthersInOrder) {
    Node* t = Make(2, 0);
    Node* u = Make(1, 0);
    Node* a = Make(0, 1, 1.0f);
    Node* b = Make(0, 1, 2.0f);
    Node* c = Make(0, 1, 4.0f);
    for (Node* s : {a, b, a, c, b}) ctx.Connect(s, 0, t, 0);
    for (Node* d : {t, u, t}) ctx.Connect(c, 0, d, d == t ? 1 : 0);
    auto sources = [](Node* n, int i) {
        std::vector<MGDynSigPipe*> out;
        for (const auto* l : n->GetInlet(i).sources) out.push_back(l->source);
        return out;
    };
    auto destinations = [](Node* n) {
        std::vector<std::pair<MGDynSigPipe*, int>> out;
        for (const auto* l : n->GetOutlet(0).destinations) out.emplace_back(l->destination, l->inlet);
        return out;
    };
    ASSERT_EQ(destinations(c), (std::vector<std::pair<MGDynSigPipe*, int>>{{t, 0}, {t, 1}, {u, 0}, {t, 1}}));

    delete a;
    EXPECT_EQ(sources(t, 0), (Order{b, c, b}));
    ctx.ProcessBlock();
    EXPECT_EQ(t->lastIn[0][9], 8.0f);

    delete u;
    EXPECT_EQ(destinations(c), (std::vector<std::pair<MGDynSigPipe*, int>>{{t, 0}, {t, 1}, {t, 1}}));
    delete b;
    EXPECT_EQ(sources(t, 0), (Order{c}));
    EXPECT_EQ(&t->InletSignal(0), &c->OutletSignal(0)) << "one source left is shared again";
    EXPECT_EQ(sources(t, 1), (Order{c, c}));
    delete t;
    EXPECT_TRUE(destinations(c).empty());
}

TEST_F(Graph, MovingAPipeToAnotherContextDropsItsConnections) {
    MGDynSigContext other;
    Node* a = Make(0, 1);
    Node* t = Make(1, 0);
    ctx.Connect(a, 0, t, 0);
    a->SetContext(&other);
    EXPECT_EQ(a->GetContext(), &other);
    EXPECT_EQ(&t->InletSignal(0), &MGSilentSignal);
    EXPECT_EQ(ctx.GetAllPipes(), (Order{t}));
    EXPECT_EQ(other.GetAllPipes(), (Order{a}));
    a->SetContext(nullptr);
    EXPECT_TRUE(other.GetAllPipes().empty());
    delete a;
}

TEST_F(Graph, ProcessBlockAllocatesNothing) {
    // A chain, a mixing inlet and a loop with its limiter.
    Node* t = Make(2, 0);
    Node* mix = Make(1, 1);
    Node* s1 = Make(0, 1, 0.5f);
    Node* s2 = Make(0, 1, 0.25f);
    Node* loop = Make(1, 1, 0.1f);
    ctx.Connect(s1, 0, mix, 0);
    ctx.Connect(s2, 0, mix, 0);
    ctx.Connect(mix, 0, t, 0);
    ctx.Connect(loop, 0, loop, 0);
    ctx.Connect(loop, 0, t, 1);
    ctx.StartClock();
    ASSERT_EQ(ctx.GetActiveLimiters().size(), 1u);
    ctx.ProcessBlock();

    AllocCounter count;
    for (int k = 0; k < 20; ++k) ctx.ProcessBlock();
    ctx.Reset();
    EXPECT_EQ(count.Allocations(), 0);
    EXPECT_EQ(t->lastIn[0][3], 0.75f);
}

TEST_F(Graph, TheClockAdvancesOncePerBlockWhileRunning) {
    EXPECT_DOUBLE_EQ(ctx.GetSamplesPerTick(), 918.75);
    EXPECT_DOUBLE_EQ(ctx.GetTempo(), 120.0);
    ctx.ProcessBlock();
    EXPECT_EQ(ctx.GetClockPosition(), 0.0) << "stopped";
    ctx.StartClock();
    ctx.ProcessBlock();  // no pipes at all: the clock still runs
    ctx.ProcessBlock();
    EXPECT_DOUBLE_EQ(ctx.GetClockPosition(), 2 * 256 / 918.75);

    Node* t = Make(0, 0);
    ctx.SetClockPosition(-7680.0);  // a pre-roll starts before 0
    ctx.ProcessBlock();
    EXPECT_EQ(t->clockSeen, -7680.0) << "a pipe sees the position at the start of its block";
    EXPECT_DOUBLE_EQ(ctx.GetClockPosition(), -7680.0 + 256 / 918.75);
}

TEST_F(Graph, APositionSetDuringABlockIsKept) {
    struct Setter : Node {
        using Node::Node;
        void Process() override { GetContext()->SetClockPosition(96.0); }
    };
    new Setter(&ctx, 0, 0);
    ctx.StartClock();
    ctx.ProcessBlock();
    EXPECT_EQ(ctx.GetClockPosition(), 96.0);
}

TEST_F(Graph, TempoIsGuarded) {
    const double kInf = std::numeric_limits<double>::infinity();
    const double kNaN = std::numeric_limits<double>::quiet_NaN();
    const struct {
        double bpm;
        bool accepted;
        double tempo;
    } cases[] = {{60.0, true, 60.0},      {0.0, false, 60.0},      {-5.0, false, 60.0},
                 {kInf, false, 60.0}, {kNaN, false, 60.0}, {5000.0, true, 999.0},
                 {0.25, true, 1.0},        {120.0, true, 120.0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ctx.SetTempo(c.bpm), c.accepted) << c.bpm;
        EXPECT_NEAR(ctx.GetTempo(), c.tempo, 1e-9) << c.bpm;
    }
    ctx.SetTempo(60.0);
    EXPECT_DOUBLE_EQ(ctx.GetSamplesPerTick(), 1837.5);
}

TEST_F(Graph, ClockFieldsCanBeSetWhileBlocksRun) {
    new Node(&ctx, 0, 0);
    ctx.StartClock();
    std::atomic<bool> done{false};
    std::thread ui([&] {
        for (int k = 0; k < 2000; ++k) {
            ctx.SetTempo(60.0 + k % 100);
            ctx.SetClockPosition(k);
            (void)ctx.IsClockRunning();
        }
        done = true;
    });
    while (!done) ctx.ProcessBlock();
    ui.join();
    EXPECT_GE(ctx.GetClockPosition(), 1999.0);
}

TEST(TickArithmetic, FlooredForNegativeTicks) {
    const struct {
        int64_t tick, n, quotient, modulo;
    } cases[] = {{0, 96, 0, 0},      {95, 96, 0, 95},    {96, 96, 1, 0},    {-1, 96, -1, 95},
                 {-96, 96, -1, 0},   {-97, 96, -2, 95},  {-7680, 96, -80, 0}, {-5, 6, -1, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(MGTickDivide(c.tick, c.n), c.quotient) << c.tick;
        EXPECT_EQ(MGTickModulo(c.tick, c.n), c.modulo) << c.tick;
    }
}

TEST_F(Graph, DumpListsEveryPipeWithItsClass) {
    Node* t = Make(1, 0);
    Node* a = Make(0, 1);
    Node* stray = Make(0, 1);
    ctx.Connect(a, 0, t, 0);
    std::ostringstream out;
    ctx.Dump(out);
    auto line = [](const void* p) {
        std::ostringstream l;
        l << "\t(anonymous namespace)::Node\t [ " << p << " ]\n";
        return l.str();
    };
    EXPECT_EQ(out.str(), "All Pipes:\n" + line(t) + line(a) + line(stray) + "Terminal Pipes:\n" + line(t) +
                             "Update List:\n" + line(a) + line(t));
}

TEST(GraphLifetime, TheContextDeletesThePipesStillRegistered) {
    auto* ctx = new MGDynSigContext;
    auto* a = new Node(ctx, 1, 1);
    auto* t = new Node(ctx, 1, 0);
    ctx->Connect(a, 0, t, 0);
    ctx->Connect(a, 0, a, 0);
    ctx->ProcessBlock();
    delete ctx;  // the sanitizer build sees any leak or double free
}

// How often the context rebuilt its order (the same probe as the document's tests).
struct MGDynSigContextProbe {
    static long Rebuilds(const MGDynSigContext& c) { return c.rebuilds_; }
};

namespace {

// A graph as a list of pipes and connections in the order they are made, built whole or
// without some of its pipes.
struct GraphPlan {
    struct Pipe {
        int inlets, outlets;
        float constant;
    };
    struct Link {
        int source, outlet, destination, inlet;
    };
    std::vector<Pipe> pipes;
    std::vector<Link> links;

    std::vector<Node*> Build(MGDynSigContext& ctx, const std::vector<int>& without = {}) const {
        auto left = [&](int k) { return std::find(without.begin(), without.end(), k) == without.end(); };
        std::vector<Node*> made(pipes.size(), nullptr);
        for (size_t k = 0; k < pipes.size(); ++k)
            if (left(int(k))) made[k] = new Node(&ctx, pipes[k].inlets, pipes[k].outlets, pipes[k].constant);
        for (const Link& l : links)
            if (left(l.source) && left(l.destination))
                ctx.Connect(made[size_t(l.source)], l.outlet, made[size_t(l.destination)], l.inlet);
        return made;
    }
};

// Two terminals; a loop of three fed by a source and read by a hub; a pipe that feeds itself; a
// hub with many sources (one of them twice, one of them the loop) and a dead end.
GraphPlan Tangle() {
    GraphPlan g;
    g.pipes = {{2, 0, 0.0f},  {1, 0, 0.0f},  {0, 1, 1.0f},  {2, 1, 0.5f}, {1, 1, 0.25f}, {1, 2, 0.125f},
               {2, 1, 2.0f},  {0, 1, 3.0f},  {0, 1, 5.0f},  {1, 1, 7.0f}, {1, 1, 0.0f},  {0, 1, 11.0f}};
    g.links = {{6, 0, 0, 0},  {5, 1, 0, 1},  {2, 0, 3, 0},  {3, 0, 4, 0}, {4, 0, 5, 0}, {5, 0, 3, 1},
               {5, 0, 6, 0},  {7, 0, 6, 1},  {8, 0, 6, 1},  {7, 0, 6, 1}, {9, 0, 9, 0}, {9, 0, 6, 1},
               {10, 0, 1, 0}, {11, 0, 10, 0}, {8, 0, 6, 0}, {2, 0, 6, 0}};
    return g;
}

// What every pipe that runs read and wrote over a few blocks, in the plan's numbering.
std::vector<float> Render(MGDynSigContext& ctx, const std::vector<Node*>& pipes) {
    std::vector<float> heard;
    for (int block = 0; block < 4; ++block) {
        ctx.ProcessBlock();
        for (Node* n : pipes) {
            if (!n || !ctx.IsScheduled(n)) continue;
            for (const MGSignal& in : n->lastIn) heard.insert(heard.end(), in.Data(), in.Data() + MGBlockSize);
            for (int o = 0; o < n->GetOutletCount(); ++o)
                heard.insert(heard.end(), n->OutletSignal(o).Data(), n->OutletSignal(o).Data() + MGBlockSize);
            heard.push_back(float(n->processed));
        }
    }
    return heard;
}

// The order and the limiters in the plan's numbering.
std::vector<int> Numbered(const Order& order, const std::vector<Node*>& pipes) {
    std::vector<int> out;
    for (MGDynSigPipe* p : order) out.push_back(int(std::find(pipes.begin(), pipes.end(), p) - pipes.begin()));
    return out;
}
std::vector<std::pair<int, int>> Limited(const MGDynSigContext& ctx, const std::vector<Node*>& pipes) {
    std::vector<std::pair<int, int>> out;
    for (const MGDynSigContext::OutletLimiter* l : ctx.GetActiveLimiters())
        out.emplace_back(int(std::find(pipes.begin(), pipes.end(), l->sourcePipe) - pipes.begin()), l->outletIndex);
    return out;
}

// The graph left after pipes of the plan went is the one built without them: the same lists,
// order, limiters and sound. The pipes that went are none in `pipes`.
void ExpectBuiltWithout(MGDynSigContext& ctx, const std::vector<Node*>& pipes, const GraphPlan& plan,
                        const std::vector<int>& gone) {
    MGDynSigContext fresh;
    const std::vector<Node*> built = plan.Build(fresh, gone);
    EXPECT_EQ(Numbered(ctx.GetAllPipes(), pipes), Numbered(fresh.GetAllPipes(), built));
    EXPECT_EQ(Numbered(ctx.GetTerminalPipes(), pipes), Numbered(fresh.GetTerminalPipes(), built));
    EXPECT_EQ(Numbered(ctx.GetUpdateList(), pipes), Numbered(fresh.GetUpdateList(), built));
    EXPECT_EQ(Limited(ctx, pipes), Limited(fresh, built));
    Order remaining;
    for (Node* n : pipes)
        if (n) remaining.push_back(n);
    EXPECT_EQ(ctx.GetAllPipes(), remaining);
    // From memories alike: what was played during the removals is forgotten.
    ctx.ClearMemory();
    for (Node* n : pipes)
        if (n) n->processed = 0;
    EXPECT_EQ(Render(ctx, pipes), Render(fresh, built));
}

}  // namespace

// Pipes removed one after another while the order is held leave the graph that was built
// without them: the same order, limiters and sound, after one rebuild at the release. In
// between, each has left the order at once and the rest plays on.
TEST(HeldRemovals, LeaveTheGraphBuiltWithoutThem) {
    struct Case {
        const char* name;
        std::vector<int> removed;  // in the order of removal
    };
    const Case cases[] = {
        {"part of the loop", {4}},
        {"the loop and its source, last first", {5, 4, 3, 2}},
        {"a terminal and the pipe feeding itself", {0, 9}},
        {"the hub with many sources", {6}},
        {"the hub's sources, first first", {7, 8, 9}},
        {"everything, first first", {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {"everything, last first", {11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0}},
    };
    const GraphPlan plan = Tangle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MGDynSigContext ctx;
        std::vector<Node*> pipes = plan.Build(ctx);
        ASSERT_FALSE(ctx.GetActiveLimiters().empty());
        const long before = MGDynSigContextProbe::Rebuilds(ctx);
        ctx.HoldOrder();
        for (int k : c.removed) {
            delete pipes[size_t(k)];
            pipes[size_t(k)] = nullptr;
            ctx.ProcessBlock();  // the audio goes on between the removals
        }
        ctx.ReleaseOrder();
        EXPECT_EQ(MGDynSigContextProbe::Rebuilds(ctx) - before, 1);
        ExpectBuiltWithout(ctx, pipes, plan, c.removed);
    }
}

// A pipe that goes while the order is held takes the limiters on its outlets along at once,
// and no block processes it any more.
TEST(HeldRemovals, APipeThatGoesLeavesTheOrderAndItsLimitersAtOnce) {
    MGDynSigContext ctx;
    Node* t = new Node(&ctx, 1, 0);
    Node* b = new Node(&ctx, 1, 1);
    Node* a = new Node(&ctx, 1, 1);
    Node* self = new Node(&ctx, 1, 1);
    ctx.Connect(b, 0, t, 0);
    ctx.Connect(a, 0, b, 0);
    ctx.Connect(b, 0, a, 0);
    ctx.Connect(self, 0, self, 0);
    ctx.Connect(self, 0, a, 0);
    ASSERT_EQ(ctx.GetActiveLimiters().size(), 2u);

    ctx.HoldOrder();
    delete self;
    EXPECT_EQ(ctx.GetActiveLimiters().size(), 1u);
    EXPECT_EQ(ctx.GetActiveLimiters()[0]->sourcePipe, b);
    delete b;
    EXPECT_TRUE(ctx.GetActiveLimiters().empty());
    ctx.ProcessBlock();  // the sanitizer build sees any use of what went
    EXPECT_EQ(t->processed, 1);
    EXPECT_EQ(a->processed, 1) << "the order stays as it was until the release";
    ctx.ReleaseOrder();
    EXPECT_EQ(ctx.GetUpdateList(), (Order{t}));
    EXPECT_EQ(ctx.GetAllPipes(), (Order{t, a}));
    EXPECT_TRUE(ctx.GetActiveLimiters().empty());
}

// Disconnect takes the first of identical connections on both sides, wherever they lie in
// long lists, so the sums that are left keep their connection order.
TEST_F(Graph, DisconnectTakesTheFirstOfIdenticalConnectionsWhereverTheyLie) {
    Node* t = Make(1, 0);
    std::vector<Node*> s;
    for (int k = 0; k < 8; ++k) s.push_back(Make(0, 2, float(1 << k)));
    // t's inlet: s0 s1 s2 s3 s1 s4 s5 s6 s7 s7, and s1's second outlet once at the end.
    for (int k : {0, 1, 2, 3, 1, 4, 5, 6, 7, 7}) ctx.Connect(s[size_t(k)], 0, t, 0);
    ctx.Connect(s[1], 1, t, 0);
    auto sources = [&] {
        std::vector<std::pair<MGDynSigPipe*, int>> out;
        for (const auto* l : t->GetInlet(0).sources) out.emplace_back(l->source, l->outlet);
        return out;
    };
    auto at = [&](std::initializer_list<std::pair<int, int>> ks) {
        std::vector<std::pair<MGDynSigPipe*, int>> out;
        for (auto [k, o] : ks) out.emplace_back(s[size_t(k)], o);
        return out;
    };
    ctx.Disconnect(s[1], 0, t, 0);
    EXPECT_EQ(sources(), at({{0, 0}, {2, 0}, {3, 0}, {1, 0}, {4, 0}, {5, 0}, {6, 0}, {7, 0}, {7, 0}, {1, 1}}));
    ctx.Disconnect(s[6], 0, t, 0);  // near the end of the long list, alone
    ctx.Disconnect(s[2], 0, t, 0);  // near its start, alone
    ctx.Disconnect(s[1], 1, t, 0);  // the other outlet of a source listed twice
    EXPECT_EQ(sources(), at({{0, 0}, {3, 0}, {1, 0}, {4, 0}, {5, 0}, {7, 0}, {7, 0}}));
    ctx.ProcessBlock();
    EXPECT_EQ(t->lastIn[0][5], 1.0f + 8 + 2 + 16 + 32 + 128 + 128);
    for (Node* n : s) EXPECT_LE(n->GetOutlet(0).destinations.Count(), 2u);
    EXPECT_EQ(s[7]->GetOutlet(0).destinations.Count(), 2u);
}

// A pipe removed after an earlier removal under a hold was closed up is found at the place the
// close-up gave it, in every list, whether the later removal is held too or not.
TEST(HeldRemovals, ALaterRemovalFindsThePipesWhereTheCloseUpMovedThem) {
    struct Case {
        const char* name;
        std::vector<int> first, then;  // removed under a hold, then after its release
        bool thenHeld;
    };
    const Case cases[] = {
        {"a terminal, then the other", {0}, {1}, false},
        {"the front, then the back", {0, 2, 3}, {11, 10}, false},
        {"the loop, then the hub and what feeds it", {4, 5}, {6, 7, 8}, true},
        {"every other, then the rest last first", {0, 2, 4, 6, 8, 10}, {11, 9, 7, 5, 3, 1}, false},
        {"every other, then the rest first first", {1, 3, 5, 7, 9, 11}, {0, 2, 4, 6, 8, 10}, true},
    };
    const GraphPlan plan = Tangle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MGDynSigContext ctx;
        std::vector<Node*> pipes = plan.Build(ctx);
        auto remove = [&](const std::vector<int>& which, bool held) {
            if (held) ctx.HoldOrder();
            for (int k : which) {
                delete pipes[size_t(k)];
                pipes[size_t(k)] = nullptr;
                ctx.ProcessBlock();
            }
            if (held) ctx.ReleaseOrder();
        };
        remove(c.first, true);
        remove(c.then, c.thenHeld);

        std::vector<int> gone = c.first;
        gone.insert(gone.end(), c.then.begin(), c.then.end());
        ExpectBuiltWithout(ctx, pipes, plan, gone);
    }
}

// What the graph keeps of its lists between the changes.
struct MGDynSigContextLists {
    static bool Untidy(const MGDynSigContext& c, const MGDynSigPipe* p) {
        return std::find(c.untidy_.begin(), c.untidy_.end(), p) != c.untidy_.end();
    }
};

namespace {
// Every slot of every connection list of the pipe is filled.
bool Tidy(const Node* n) {
    for (int i = 0; i < n->GetInletCount(); ++i)
        if (n->GetInlet(i).sources.Vacancies() > 0) return false;
    for (int o = 0; o < n->GetOutletCount(); ++o)
        if (n->GetOutlet(o).destinations.Vacancies() > 0) return false;
    return true;
}
}  // namespace

// Connections that go under a hold, one by one or with their pipes, leave empty slots that the
// sums pass over, adding what is left in connection order to the last bit; the release closes
// the lists up. Without a hold nothing is left to close up after each change.
TEST(HeldRemovals, AnInletSumsWhatIsLeftInConnectionOrderAcrossEmptySlots) {
    // Adding in another order gives another float: 1e8 + 1 + 1 - 1e8 is 0, 1 + 1 + 1e8 - 1e8 is 2.
    const float values[] = {1e8f, 1.0f, 3.0f, -1e8f, 1.0f, 0.5f, 7.0f, 1e8f, 1.0f, -1e8f, 2.0f, 0.25f};
    const int n = int(std::size(values));
    struct Case {
        const char* name;
        std::vector<int> disconnected, deleted;
        bool held;
    };
    const Case cases[] = {
        {"every other source deleted", {}, {0, 2, 4, 6, 8, 10}, true},
        {"the first ones disconnected", {0, 1, 2, 3, 4}, {}, true},
        {"from the back and the front", {11, 0, 10}, {1, 9}, true},
        {"down to two", {0, 1, 2, 3, 4, 5, 6, 7, 8}, {10}, true},
        {"down to one", {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 11}, true},
        {"the same without a hold", {11, 0, 10}, {1, 9}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MGDynSigContext ctx;
        Node* t = new Node(&ctx, 1, 0);
        Node* hub = new Node(&ctx, 1, 1);
        std::vector<Node*> s;
        for (int k = 0; k < n; ++k) s.push_back(new Node(&ctx, 0, 1, values[k]));
        for (int k = 0; k < n; ++k) ctx.Connect(s[size_t(k)], 0, hub, 0);
        ctx.Connect(s[3], 0, t, 0);  // s3 feeds another list too, from its middle
        ctx.Connect(hub, 0, t, 0);
        for (int k = 0; k < n; ++k) ctx.Connect(s[size_t(k)], 0, t, 0);

        if (c.held) ctx.HoldOrder();
        std::vector<bool> left(size_t(n), true);
        for (int k : c.disconnected) {
            ctx.Disconnect(s[size_t(k)], 0, hub, 0);
            left[size_t(k)] = false;
        }
        for (int k : c.deleted) {
            delete s[size_t(k)];
            left[size_t(k)] = false;
        }
        const MGDynSigPipe::SourceList& sources = hub->GetInlet(0).sources;
        EXPECT_EQ(Tidy(hub), !c.held || sources.SlotCount() == sources.Count()) << "empty slots wait for the release";
        float sum = 0.0f;
        bool first = true;
        int count = 0;
        for (int k = 0; k < n; ++k)
            if (left[size_t(k)]) {
                sum = first ? values[k] : sum + values[k];
                first = false;
                ++count;
            }
        ctx.ProcessBlock();
        EXPECT_EQ(hub->lastIn[0][17], sum);
        if (count == 1) {
            EXPECT_EQ(&hub->InletSignal(0), &s[10]->OutletSignal(0)) << "one source left is shared again";
        }
        if (c.held) ctx.ReleaseOrder();
        EXPECT_TRUE(Tidy(hub));
        EXPECT_TRUE(Tidy(t));
        for (int k = 0; k < n; ++k) {
            if (left[size_t(k)]) {
                EXPECT_TRUE(Tidy(s[size_t(k)])) << k;
            }
        }
        EXPECT_EQ(hub->GetInlet(0).sources.Count(), size_t(count));
        ctx.ProcessBlock();
        EXPECT_EQ(hub->lastIn[0][17], sum);
    }
}

// A pipe that goes takes its place among the pipes whose lists wait to be closed up along: the
// release closes up only what is still there.
TEST_F(Graph, APipeThatGoesUnderAHoldIsNotClosedUpAtTheRelease) {
    Node* t = Make(1, 0);
    Node* a = Make(0, 1);
    Node* b = Make(0, 1);
    Node* mid = Make(1, 1);
    for (Node* s : {a, b, a}) ctx.Connect(s, 0, mid, 0);
    ctx.Connect(mid, 0, t, 0);
    ctx.HoldOrder();
    ctx.Disconnect(a, 0, mid, 0);
    EXPECT_TRUE(MGDynSigContextLists::Untidy(ctx, mid));
    EXPECT_TRUE(MGDynSigContextLists::Untidy(ctx, a));
    delete mid;
    EXPECT_FALSE(MGDynSigContextLists::Untidy(ctx, mid));
    ctx.ReleaseOrder();
    EXPECT_TRUE(Tidy(a));
    EXPECT_TRUE(a->GetOutlet(0).destinations.Empty());
    EXPECT_TRUE(b->GetOutlet(0).destinations.Empty());
    EXPECT_EQ(ctx.GetUpdateList(), (Order{t}));
}

// Under a hold too, Disconnect takes the first of identical connections when both of their lists
// are long and hold others between them; a pipe that goes takes the rest along.
TEST_F(Graph, DisconnectsUnderAHoldTakeTheFirstOfIdenticalConnectionsAmongOthers) {
    Node* t = Make(1, 0);
    Node* u = Make(1, 0);
    Node* a = Make(0, 1, 1.0f);
    Node* b = Make(0, 1, 2.0f);
    // t's inlet: a b a b ...; a's outlet: t u t u ...
    for (int k = 0; k < 6; ++k) {
        ctx.Connect(a, 0, t, 0);
        ctx.Connect(a, 0, u, 0);
        ctx.Connect(b, 0, t, 0);
    }
    auto sources = [&] {
        Order out;
        for (const auto* l : t->GetInlet(0).sources)
            if (l) out.push_back(l->source);
        return out;
    };
    auto destinations = [&] {
        Order out;
        for (const auto* l : a->GetOutlet(0).destinations)
            if (l) out.push_back(l->destination);
        return out;
    };
    ctx.HoldOrder();
    for (int k = 0; k < 4; ++k) ctx.Disconnect(a, 0, t, 0);
    EXPECT_EQ(sources(), (Order{b, b, b, b, a, b, a, b}));
    EXPECT_EQ(destinations(), (Order{u, u, u, u, t, u, t, u}));
    ctx.ProcessBlock();
    EXPECT_EQ(t->lastIn[0][0], 2.0f * 6 + 1.0f * 2);
    ctx.ReleaseOrder();
    EXPECT_EQ(sources(), (Order{b, b, b, b, a, b, a, b}));
    EXPECT_EQ(t->GetInlet(0).sources.SlotCount(), 8u);
    delete a;
    EXPECT_EQ(sources(), (Order{b, b, b, b, b, b}));
    ctx.Disconnect(b, 0, t, 0);
    EXPECT_EQ(t->GetInlet(0).sources.Count(), 5u);
}
