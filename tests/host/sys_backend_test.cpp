#include "host/sys/backend.h"
#include "host/sys/debug.h"

#include <gtest/gtest.h>

#include <string>

using namespace host::sys;

namespace {

int g_resets = 0;
void CountReset() { ++g_resets; }

TEST(SysBackendTest, RegisteredResetsRunOnEachUseHeadless) {
    host::RegisterHeadlessReset(CountReset);
    host::RegisterHeadlessReset(CountReset);  // once is enough
    host::RegisterHeadlessReset(nullptr);
    g_resets = 0;
    host::UseHeadless();
    host::UseHeadless();
    EXPECT_EQ(2, g_resets);
    EXPECT_TRUE(host::IsHeadless());
}

class SysDebugTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
};

TEST_F(SysDebugTest, KeptInOrderAndClearedByReset) {
    DebugOutput("one\n");
    DebugOutput("\x83\x51\x81\x5b\x83\x80\n");
    DebugOutput(nullptr);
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
    EXPECT_EQ(std::string(4094, 'a'), log);
    headless::ClearDebugLog();
    DebugOutput(std::string(5000, 'c').c_str());
    EXPECT_EQ(4095u, std::string(headless::DebugLog()).size());
}

TEST_F(SysDebugTest, LogKeepsTheNewestMegabyte) {
    std::string line(1000, 'x');
    line += '\n';
    for (int i = 0; i < 1100; ++i) DebugOutput(line.c_str());
    DebugOutput("last\n");
    std::string log = headless::DebugLog();
    EXPECT_LE(log.size(), 1024u * 1024u);
    EXPECT_GE(log.size(), 1000u * 1000u);
    EXPECT_EQ("last\n", log.substr(log.size() - 5));
}

}  // namespace
