#include "host/sys/backend.h"
#include "host/sys/headless.h"
#include "host/sys/instance.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

using namespace host::sys;

namespace {

// A window-class style key: Shift-JIS title, and a "/" that must not reach the file name.
const char kKey[] = "-ADV GAME ENGINE SYSTEM- GN[ \x83\x51\x81\x5b\x83\x80/1 ] BN[ b ]";

class SysInstanceTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
};

TEST_F(SysInstanceTest, SecondLockOfTheSameKeyIsRefused) {
    InstanceLock a, b, other;
    EXPECT_FALSE(InstanceRunning(kKey));
    ASSERT_TRUE(a.Acquire(kKey));
    EXPECT_TRUE(a.Held());
    EXPECT_TRUE(a.Acquire(kKey));  // the holder asking again
    EXPECT_TRUE(InstanceRunning(kKey));
    EXPECT_FALSE(b.Acquire(kKey));
    EXPECT_FALSE(b.Held());
    EXPECT_TRUE(other.Acquire("another title"));
    a.Release();
    EXPECT_FALSE(InstanceRunning(kKey));
    EXPECT_TRUE(b.Acquire(kKey));
}

TEST_F(SysInstanceTest, LockEndsWithItsOwner) {
    {
        InstanceLock a;
        ASSERT_TRUE(a.Acquire(kKey));
    }
    InstanceLock b;
    EXPECT_TRUE(b.Acquire(kKey));
}

TEST_F(SysInstanceTest, SimulatedOtherInstanceUntilReset) {
    headless::SimulateOtherInstance(kKey);
    EXPECT_TRUE(InstanceRunning(kKey));
    InstanceLock a;
    EXPECT_FALSE(a.Acquire(kKey));
    host::UseHeadless();
    EXPECT_FALSE(InstanceRunning(kKey));
    EXPECT_TRUE(a.Acquire(kKey));
}

TEST_F(SysInstanceTest, SeenAcrossProcesses) {
    InstanceLock a;
    ASSERT_TRUE(a.Acquire(kKey));
    auto childResult = []() {
        pid_t pid = fork();
        if (pid == 0) {
            InstanceLock mine;
            bool got = mine.Acquire(kKey);
            _exit(got ? 1 : 0);
        }
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    };
    EXPECT_EQ(0, childResult());  // held here, refused there
    a.Release();
    EXPECT_EQ(1, childResult());
    // The child's lock went with its process.
    EXPECT_TRUE(a.Acquire(kKey));
}

}  // namespace
