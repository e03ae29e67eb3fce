/*
 * Checks that the parts of host/sys can be switched between the headless and the real backend one
 * at a time, and that UseHeadless puts them all back. A table pairs each part's switch with a
 * probe that asks the part something the two backends answer differently, and the tests flip
 * switches and run the probes. The fixture prepares the environment and the registry folders that
 * the probes rely on, and has to do so again after each reset. The remaining tests cover the reset
 * callbacks and the limits of the headless debug log.
 */
#include "host/sys/backend.h"
#include "host/sys/clock.h"
#include "host/sys/debug.h"
#include "host/sys/file.h"
#include "host/sys/folders.h"
#include "host/sys/headless.h"
#include "host/sys/instance.h"
#include "host/sys/registry.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

using namespace host::sys;

namespace {

int g_resets = 0;
void CountReset() { ++g_resets; }

TEST(SysBackendTest, RegisteredResetsRunOnEachUseHeadless) {
    host::RegisterHeadlessReset(CountReset);
    host::RegisterHeadlessReset(CountReset);  // once is enough
    host::RegisterHeadlessReset(nullptr);
    // Zeroed after the registrations, so only the two calls below count. A callback kept twice
    // would give 4, and the null one has to be ignored.
    g_resets = 0;
    host::UseHeadless();
    host::UseHeadless();
    EXPECT_EQ(2, g_resets);
}

// Each part of host/sys answers from one backend; a probe tells which.
// The real backends are pointed into the headless root (lock folder, registry
// root) so that probing them leaves nothing behind.
class SysBackendChoiceTest : public ::testing::Test {
protected:
    void SetUp() override {
        SaveEnv("XDG_RUNTIME_DIR", &runtime_);
        SaveEnv("ORVANTO_REGISTRY_ROOT", &registry_);
        UseHeadlessWithProbes();
    }
    // A fresh headless root holds the folders both backends are probed in.
    void UseHeadlessWithProbes() {
        host::UseHeadless();
        std::string root = headless::Root();
        // Has to succeed, so the root must not hold a run folder yet. The variables are set after
        // the reset because they contain the new root's path.
        ASSERT_EQ(0, mkdir((root + "/run").c_str(), 0700));
        setenv("XDG_RUNTIME_DIR", (root + "/run").c_str(), 1);
        setenv("ORVANTO_REGISTRY_ROOT", (root + "/real-registry").c_str(), 1);
        WriteKey(headless::RegistryRoot(), "headless");
        WriteKey(root + "/real-registry", "real");
    }
    void TearDown() override {
        RestoreEnv("XDG_RUNTIME_DIR", runtime_);
        RestoreEnv("ORVANTO_REGISTRY_ROOT", registry_);
    }

    static void SaveEnv(const char* name, std::optional<std::string>* out) {
        const char* v = std::getenv(name);
        // Left empty when the variable is unset, so that restoring can tell unset from set to an
        // empty string.
        if (v) *out = v;
    }
    static void RestoreEnv(const char* name, const std::optional<std::string>& v) {
        if (v)
            setenv(name, v->c_str(), 1);
        else
            unsetenv(name);
    }
    static void WriteKey(const std::string& folder, const char* where) {
        // The result is ignored, as the folder may already be there; the fopen below shows whether
        // it can be used.
        mkdir(folder.c_str(), 0777);
        FILE* f = std::fopen((folder + "/Probe.txt").c_str(), "wb");
        ASSERT_NE(nullptr, f);
        std::fprintf(f, "Where=sz:%s\n", where);
        std::fclose(f);
    }

    std::optional<std::string> runtime_, registry_;
};

// Lock files in a folder, removed as they are counted.
int TakeLockFiles(const std::string& folder) {
    int n = 0;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d)) {
            std::string name = e->d_name;
            if (name.rfind("orvanto-", 0) == 0 && name.size() > 5 && name.substr(name.size() - 5) == ".lock") {
                unlink((folder + "/" + name).c_str());
                ++n;
            }
        }
        closedir(d);
    }
    return n;
}

bool ClockIsHeadless() {
    // The real clock would read 7 only by chance. The headless clock stays at 7 afterwards.
    headless::SetTime(7);
    return TimeMs() == 7;
}

bool FilesAreHeadless() { return NativePath("probe.txt") == std::string(headless::Root()) + "/probe.txt"; }

bool FoldersAreHeadless() {
    headless::SetFreeDiskSpace(12345);  // never a whole number of blocks
    u64 bytes = 0;
    return GetFreeDiskSpace(".", &bytes) && bytes == 12345;
}

bool InstancesAreHeadless() {
    std::string root = headless::Root();
    // Both folders are emptied first, so that only the lock taken below is counted.
    TakeLockFiles(root);
    TakeLockFiles(root + "/run");
    InstanceLock lock;
    EXPECT_TRUE(lock.Acquire("backend probe"));
    lock.Release();
    int headlessFiles = TakeLockFiles(root);
    int realFiles = TakeLockFiles(root + "/run");
    // The lock file stays on disk after Release, which is why it can still be counted. Exactly one
    // backend may have made it.
    EXPECT_EQ(1, headlessFiles + realFiles);
    return headlessFiles == 1;
}

bool RegistryIsHeadless() {
    RegistryKey key;
    // Starts empty, so a failed read counts as not headless instead of comparing stray bytes.
    char where[16] = "";
    EXPECT_TRUE(key.Open("probe"));
    EXPECT_TRUE(key.ReadString("Where", where, sizeof where));
    return std::string(where) == "headless";
}

bool DebugOutputIsHeadless() {
    // Cleared first, since older text would pass for this probe's output, and again at the end so
    // that the probe leaves none behind.
    headless::ClearDebugLog();
    DebugOutput("backend probe\n");
    bool kept = headless::DebugLog()[0] != '\0';
    headless::ClearDebugLog();
    return kept;
}

struct Part {
    const char* name;
    void (*use)(host::Backend);
    bool (*isHeadless)();
};

const Part kParts[] = {
    {"clock", headless::UseClock, ClockIsHeadless},
    {"files", headless::UseFiles, FilesAreHeadless},
    {"folders", headless::UseFolders, FoldersAreHeadless},
    {"instances", headless::UseInstances, InstancesAreHeadless},
    {"registry", headless::UseRegistry, RegistryIsHeadless},
    {"debug output", headless::UseDebugOutput, DebugOutputIsHeadless},
};

TEST_F(SysBackendChoiceTest, OnePartMovesToTheRealBackendAndBackAlone) {
    for (const Part& p : kParts) {
        SCOPED_TRACE(p.name);
        p.use(host::Backend::Real);
        // Comparing addresses picks out the one part that was moved: it alone must answer as real.
        for (const Part& q : kParts) EXPECT_EQ(&q != &p, q.isHeadless()) << q.name;
        p.use(host::Backend::Headless);
        for (const Part& q : kParts) EXPECT_TRUE(q.isHeadless()) << q.name;
    }
}

TEST_F(SysBackendChoiceTest, UseHeadlessPutsEveryPartBack) {
    for (const Part& p : kParts) p.use(host::Backend::Real);
    for (const Part& p : kParts) EXPECT_FALSE(p.isHeadless()) << p.name;
    // Plain UseHeadless would not do: the registry probe needs its file in the new root.
    UseHeadlessWithProbes();
    for (const Part& p : kParts) EXPECT_TRUE(p.isHeadless()) << p.name;
}

class SysDebugTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
};

TEST_F(SysDebugTest, KeptInOrderAndClearedByReset) {
    DebugOutput("one\n");
    DebugOutput("\x83\x51\x81\x5b\x83\x80\n");
    DebugOutput(nullptr);
    // Bytes above 0x7F are kept as they were given, and the null output adds nothing.
    EXPECT_STREQ("one\n\x83\x51\x81\x5b\x83\x80\n", headless::DebugLog());
    host::UseHeadless();
    EXPECT_STREQ("", headless::DebugLog());
}

TEST_F(SysDebugTest, OneOutputIsCutAt4KBWithoutSplittingACharacter) {
    std::string text(4094, 'a');
    text += "\x95\x5c";  // a two-byte character across the 4095-byte bound
    text += std::string(100, 'b');
    DebugOutput(text.c_str());
    std::string log = headless::DebugLog();
    // The first byte of the pair would be the 4095th and the second the 4096th, so both are
    // dropped and 4094 remain. The plain text below fills the bound exactly.
    EXPECT_EQ(std::string(4094, 'a'), log);
    headless::ClearDebugLog();
    DebugOutput(std::string(5000, 'c').c_str());
    EXPECT_EQ(4095u, std::string(headless::DebugLog()).size());
}

TEST_F(SysDebugTest, LogKeepsTheNewestMegabyte) {
    std::string line(1000, 'x');
    line += '\n';
    // 1100 lines of 1001 bytes are 1101100, more than the 1048576 allowed, so the oldest have to
    // go. The lower bound below catches a log that throws away much more than it needs to.
    for (int i = 0; i < 1100; ++i) DebugOutput(line.c_str());
    DebugOutput("last\n");
    std::string log = headless::DebugLog();
    EXPECT_LE(log.size(), 1024u * 1024u);
    EXPECT_GE(log.size(), 1000u * 1000u);
    EXPECT_EQ("last\n", log.substr(log.size() - 5));
}

}  // namespace
