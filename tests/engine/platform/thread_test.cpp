/*
 * Runs real threads to check that Thread starts, joins and can be reused, and that CriticalSection
 * keeps two threads apart. Each test passes a Shared through the start parameter; it must outlive
 * the threads, so they are joined before it leaves scope.
 */
#include "engine/platform/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "engine/platform/critical_section.h"
#include "host/sys/backend.h"

namespace {

struct Shared {
    std::atomic<int> finished{0};
    CriticalSection lock;
    int counter = 0;
};

u32 FinishLate(void* param) {
    // The delay gives a Join that does not wait time to be caught with finished still 0.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    static_cast<Shared*>(param)->finished = 1;
    return 0;
}

u32 CountUnderLock(void* param) {
    auto* shared = static_cast<Shared*>(param);
    for (int i = 0; i < 20000; ++i) {
        shared->lock.Enter();
        shared->lock.Enter();  // recursive on the owning thread
        // A plain int, so increments that were not serialised could be lost and the total fall
        // short of 2 * 20000.
        ++shared->counter;
        shared->lock.Leave();
        shared->lock.Leave();
    }
    return 0;
}

class ThreadTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
};

TEST_F(ThreadTest, JoinWithoutThreadSucceeds) {
    Thread thread;
    EXPECT_EQ(thread.Join(), 1);
    EXPECT_EQ(thread.Id(), 0u);
}

TEST_F(ThreadTest, JoinWaitsUntilTheThreadHasEnded) {
    Shared shared;
    Thread thread;
    ASSERT_EQ(thread.Start(FinishLate, &shared), 1);
    EXPECT_NE(thread.Id(), 0u);
    EXPECT_EQ(thread.Join(), 1);
    EXPECT_EQ(shared.finished.load(), 1);
    EXPECT_FALSE(thread.Started());
    EXPECT_EQ(thread.Id(), 0u);
}

TEST_F(ThreadTest, RefusesASecondStartUntilJoined) {
    Shared shared;
    Thread thread;
    ASSERT_EQ(thread.Start(FinishLate, &shared), 1);
    EXPECT_EQ(thread.Start(FinishLate, &shared), 0);
    thread.Join();
    // Cleared so that the final 1 can only come from the second run.
    shared.finished = 0;
    EXPECT_EQ(thread.Start(FinishLate, &shared), 1);
    thread.Join();
    EXPECT_EQ(shared.finished.load(), 1);
}

TEST_F(ThreadTest, CriticalSectionSerialisesTwoThreads) {
    Shared shared;
    Thread a, b;
    ASSERT_EQ(a.Start(CountUnderLock, &shared), 1);
    ASSERT_EQ(b.Start(CountUnderLock, &shared), 1);
    a.Join();
    b.Join();
    EXPECT_EQ(shared.counter, 40000);
}

}  // namespace
