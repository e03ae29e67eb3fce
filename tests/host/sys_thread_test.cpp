/*
 * Checks the thread handle, recursive lock, events and WaitAny. Worker functions receive a pointer
 * to a struct on the test's stack, so the thread has to be joined before that struct goes;
 * ThreadHandle's destructor does this too. Events are built as (manual reset, initially set): an
 * automatic one is used up by the wait that succeeds, a manual one stays set until Reset.
 */
#include "host/sys/backend.h"
#include "host/sys/thread.h"

#include <gtest/gtest.h>

#include <atomic>

using namespace host::sys;

namespace {

class SysThreadTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
};

struct Gate {
    Event go{true, false};
    std::atomic<int> value{0};
};

u32 WaitThenStore(void* p) {
    Gate* g = static_cast<Gate*>(p);
    // Holds the thread here until the test opens the gate, so Running() and the refused second
    // Start are checked while it is certainly alive.
    g->go.Wait(kInfinite);
    g->value.store(42);
    return 0;
}

TEST_F(SysThreadTest, StartRunJoinAndRestart) {
    Gate gate;
    ThreadHandle t;
    EXPECT_TRUE(t.Join());  // nothing started
    EXPECT_EQ(0u, t.Id());
    ASSERT_TRUE(t.Start(WaitThenStore, &gate));
    EXPECT_NE(0u, t.Id());
    EXPECT_TRUE(t.Running());
    EXPECT_FALSE(t.Start(WaitThenStore, &gate));  // still running
    gate.go.Set();
    EXPECT_TRUE(t.Join());
    EXPECT_FALSE(t.Running());
    EXPECT_EQ(42, gate.value.load());

    // Cleared so that 42 can only come from the second run.
    gate.value.store(0);
    ASSERT_TRUE(t.Start(WaitThenStore, &gate));  // manual event still set
    EXPECT_TRUE(t.Join());
    EXPECT_EQ(42, gate.value.load());
}

TEST_F(SysThreadTest, DestructorJoins) {
    // Declared outside the block, so it outlives the thread and can be read after the destructor
    // has joined it.
    Gate gate;
    {
        ThreadHandle t;
        ASSERT_TRUE(t.Start(WaitThenStore, &gate));
        gate.go.Set();
    }
    EXPECT_EQ(42, gate.value.load());
}

struct Shared {
    RecursiveLock lock;
    // A plain long, guarded by the lock alone: two threads adding 20000 each reach 40000 only if
    // no update is lost.
    long counter = 0;
};

u32 AddMany(void* p) {
    Shared* s = static_cast<Shared*>(p);
    for (int i = 0; i < 20000; ++i) {
        s->lock.Enter();
        s->lock.Enter();  // the owner may enter again
        ++s->counter;
        // The lock is free for others only after as many Leave calls as Enter calls.
        s->lock.Leave();
        s->lock.Leave();
    }
    return 0;
}

TEST_F(SysThreadTest, RecursiveLockExcludesOtherThreads) {
    Shared s;
    ThreadHandle a, b;
    ASSERT_TRUE(a.Start(AddMany, &s));
    ASSERT_TRUE(b.Start(AddMany, &s));
    a.Join();
    b.Join();
    EXPECT_EQ(40000, s.counter);
}

TEST_F(SysThreadTest, AutoAndManualReset) {
    Event autoEv(false, true);
    EXPECT_TRUE(autoEv.Wait(0));
    EXPECT_FALSE(autoEv.Wait(0));  // taken by the first wait
    Event manual(true, false);
    EXPECT_FALSE(manual.Wait(0));
    manual.Set();
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(1));
}

TEST_F(SysThreadTest, WaitAnyTakesTheLowestSetEvent) {
    // b is automatic and c manual, both set. The first wait takes b, index 1; after that c answers
    // with index 2 until it is reset.
    Event a(false, false), b(false, true), c(true, true);
    Event* evs[] = {&a, &b, &c};
    EXPECT_EQ(1, WaitAny(evs, 3, 0));
    EXPECT_EQ(2, WaitAny(evs, 3, 0));
    EXPECT_EQ(2, WaitAny(evs, 3, 0));  // manual stays set
    c.Reset();
    EXPECT_EQ(kWaitTimeout, WaitAny(evs, 3, 5));
    EXPECT_EQ(kWaitTimeout, WaitAny(evs, 0, 0));
    // With a and b both set, one wait uses up only a, so the next still finds b.
    a.Set();
    b.Set();
    EXPECT_EQ(0, WaitAny(evs, 3, kInfinite));
    EXPECT_EQ(1, WaitAny(evs, 3, kInfinite));
}

struct Pair {
    Event* target;
    Event started{true, false};
};

u32 SetLater(void* p) {
    Pair* pair = static_cast<Pair*>(p);
    pair->started.Set();
    pair->target->Set();
    return 0;
}

TEST_F(SysThreadTest, WaitAnyWakesWhenAnotherThreadSets) {
    // Repeated so that a set landing between the check and the sleep is caught.
    for (int round = 0; round < 200; ++round) {
        Event a(false, false), b(false, false);
        Event* evs[] = {&a, &b};
        Pair pair{&b};
        // Declared after pair and the events, so it is destroyed first and joins before they go.
        ThreadHandle t;
        ASSERT_TRUE(t.Start(SetLater, &pair));
        ASSERT_EQ(1, WaitAny(evs, 2, kInfinite));
        t.Join();
        // WaitAny used up the automatic event, so nothing is left to take.
        EXPECT_FALSE(b.Wait(0));
    }
}

}  // namespace
