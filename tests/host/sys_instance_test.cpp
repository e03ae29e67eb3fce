/*
 * Checks the lock that lets one instance of a program run per key. The first group uses the
 * headless backend and covers refusal, release, a simulated other instance and a forked process.
 * The second switches only the instance part to the real backend and points its lock folder into
 * the test's own root, to check the folder's permissions and the reasons logged when it is
 * refused. Acquire returning false has two meanings, told apart by Failed(): held elsewhere, or no
 * usable folder.
 */
#include "host/sys/backend.h"
#include "host/sys/headless.h"
#include "host/sys/instance.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <string>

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
    // Another key is another lock, so it is free while kKey is held.
    EXPECT_TRUE(other.Acquire("another title"));
    a.Release();
    EXPECT_FALSE(InstanceRunning(kKey));
    EXPECT_TRUE(b.Acquire(kKey));
}

TEST_F(SysInstanceTest, LockEndsWithItsOwner) {
    {
        // The destructor has to release, or the Acquire after this block would be refused.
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
    // The reset ends the simulation, and the lock object that was refused can be used again.
    host::UseHeadless();
    EXPECT_FALSE(InstanceRunning(kKey));
    EXPECT_TRUE(a.Acquire(kKey));
}

TEST_F(SysInstanceTest, SeenAcrossProcesses) {
    InstanceLock a;
    ASSERT_TRUE(a.Acquire(kKey));
    // Runs Acquire in a forked child and returns its exit code: 1 when it got the lock, 0 when
    // refused, -1 when it did not exit normally, which matches neither expectation.
    auto childResult = []() {
        pid_t pid = fork();
        if (pid == 0) {
            InstanceLock mine;
            bool got = mine.Acquire(kKey);
            // _exit skips destructors and the test framework's own cleanup, so the lock is given
            // up by the end of the process and not by Release.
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

namespace {

// The real lock folder, with $XDG_RUNTIME_DIR unset and $TMPDIR inside the
// test's root, so nothing lands outside it.
class RealLockFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        // Only the instance locks become real; this has to follow UseHeadless, which selects the
        // headless backend.
        headless::UseInstances(host::Backend::Real);
        Keep("XDG_RUNTIME_DIR", &runtime_);
        Keep("TMPDIR", &tmp_);
        unsetenv("XDG_RUNTIME_DIR");
        tmpdir_ = std::string(headless::Root()) + "/tmp";
        ASSERT_EQ(0, mkdir(tmpdir_.c_str(), 0755));
        setenv("TMPDIR", tmpdir_.c_str(), 1);
        // The folder the lock code is expected to make: the user id in its name keeps users apart
        // in a shared temporary folder.
        folder_ = tmpdir_ + "/orvanto-" + std::to_string(getuid());
    }
    void TearDown() override {
        Restore("XDG_RUNTIME_DIR", runtime_);
        Restore("TMPDIR", tmp_);
        host::UseHeadless();
    }
    // Stores "=" before the value, so a variable set to nothing ("=") differs from one that is not
    // set (""). "/tmp" is kept as "=/tmp", and Restore skips that first character.
    static void Keep(const char* name, std::string* out) {
        const char* v = std::getenv(name);
        *out = v ? std::string(1, '=') + v : std::string();
    }
    static void Restore(const char* name, const std::string& kept) {
        if (kept.empty())
            unsetenv(name);
        else
            setenv(name, kept.c_str() + 1, 1);
    }

    std::string runtime_, tmp_, tmpdir_, folder_;
};

TEST_F(RealLockFolderTest, WithoutARuntimeFolderTheLockIsInAPrivateFolder) {
    InstanceLock a, b;
    ASSERT_TRUE(a.Acquire(kKey));
    struct stat st {};
    // lstat looks at the entry itself, so a link to a folder would not pass for one.
    ASSERT_EQ(0, lstat(folder_.c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(0700u, st.st_mode & 0777);
    EXPECT_FALSE(b.Acquire(kKey));
    EXPECT_FALSE(b.Failed());  // held, not broken
}

TEST_F(RealLockFolderTest, AFolderOthersCouldReachIsRefusedAndSaidWhy) {
    const std::string elsewhere = tmpdir_ + "/elsewhere";
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0700));
    struct Case {
        const char* name;
        // Puts the obstacle at folder_ before the lock is tried.
        std::function<void()> plant;
        const char* why;
    } cases[] = {
        {"a link in the folder's place", [&] { ASSERT_EQ(0, symlink(elsewhere.c_str(), folder_.c_str())); },
         "is not a folder"},
        {"a folder open to others",
         [&] {
             ASSERT_EQ(0, mkdir(folder_.c_str(), 0777));
             // mkdir's mode is cut by the umask, 0777 becoming 0755 under 022; chmod sets the full
             // mode the case needs.
             chmod(folder_.c_str(), 0777);
         },
         "is open to other users"},
        {"a file in the folder's place", [&] { close(open(folder_.c_str(), O_CREAT | O_WRONLY, 0600)); },
         "is not a folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so a message left by the one before cannot satisfy the checks.
        headless::ClearDebugLog();
        c.plant();
        InstanceLock a;
        EXPECT_FALSE(a.Acquire(kKey));
        EXPECT_TRUE(a.Failed());
        const std::string log = headless::DebugLog();
        EXPECT_NE(std::string::npos, log.find(folder_)) << log;
        EXPECT_NE(std::string::npos, log.find(c.why)) << log;
        // unlink removes a link or a file and rmdir a folder; whichever does not fit fails without
        // effect, and the next case finds the place free.
        unlink(folder_.c_str());
        rmdir(folder_.c_str());
    }
    // Nothing was made through the link.
    EXPECT_EQ(0, rmdir(elsewhere.c_str()));
}

}  // namespace

namespace {

TEST_F(RealLockFolderTest, ARuntimeFolderOthersMayOnlyReadIsUsed) {
    const std::string runtime = tmpdir_ + "/run";
    ASSERT_EQ(0, mkdir(runtime.c_str(), 0755));
    // Set again because a strict umask, such as 077, would have left 0700 and the case would not
    // be tested.
    chmod(runtime.c_str(), 0755);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    InstanceLock a;
    EXPECT_TRUE(a.Acquire(kKey));
    EXPECT_FALSE(a.Failed());
}

}  // namespace
