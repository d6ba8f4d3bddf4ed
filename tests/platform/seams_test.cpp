#include <gtest/gtest.h>

#include <thread>

#include "platform/seams/clipboard.h"
#include "platform/seams/messages.h"
#include "platform/seams/posting.h"

using namespace plat;

TEST(Seams, ScriptedMessagesRecordAndAnswerInOrder) {
    ScriptedMessages box;
    ScopedMessages use(box);
    box.Answer(MsgResult::No);
    EXPECT_EQ(Messages().Show("Sablewire", "Save changes?", MsgButtons::YesNoCancel, MsgIcon::Question),
              MsgResult::No);
    // Script used up: the first button.
    EXPECT_EQ(Messages().Show("Sablewire", "again", MsgButtons::YesNo, MsgIcon::Question), MsgResult::Yes);
    ASSERT_EQ(box.shown().size(), 2u);
    EXPECT_EQ(box.shown()[0].text, "Save changes?");
}

TEST(Seams, QueuedPostingKeepsOrderAcrossThreadsAndDropsWhenFull) {
    QueuedPosting q;
    std::thread a([&] {
        for (int i = 0; i < 100; ++i) q.Post(1, WM_USER, i, 0);
    });
    a.join();
    // Window 0 is refused outright, and the count of 100 below confirms that nothing was queued
    // for it.
    EXPECT_FALSE(q.Post(0, WM_USER, 0, 0)) << "no window, no post";
    auto got = q.TakePosted();
    ASSERT_EQ(got.size(), 100u);
    for (int i = 0; i < 100; ++i) EXPECT_EQ(got[i].wParam, i);
    int accepted = 0;
    for (int i = 0; i < 2000; ++i) accepted += q.Post(1, WM_USER, i, 0);
    // TakePosted left the queue empty, so of 2000 posts the first 1024 fit and the other 976
    // return false.
    EXPECT_EQ(accepted, 1024);
}

TEST(Seams, RunPendingRunsWorkQueuedWhileRunning) {
    QueuedPosting q;
    int n = 0;
    q.RunOnUiThread([&] {
        ++n;
        q.RunOnUiThread([&] { ++n; });
    });
    // Work queued by running work belongs to the same call: one outer and one inner item make 2.
    EXPECT_EQ(q.RunPending(), 2);
    EXPECT_EQ(n, 2);
}

TEST(Seams, MemoryClipboard) {
    MemoryClipboard c;
    EXPECT_FALSE(c.HasText());
    c.SetText("preset: TestGen {  }");
    EXPECT_TRUE(c.HasText());
    EXPECT_EQ(c.GetText(), "preset: TestGen {  }");
}
