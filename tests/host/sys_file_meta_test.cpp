/*
 * Checks file times and permission bits through names whose case differs from the file on disk,
 * against what stat and chmod see.
 */
#include "host/sys/file_meta.h"

#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <fstream>
#include <string>

using namespace host::sys;

namespace {

class FileMetaTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        root_ = headless::Root();
        // The temporary stream closes at the end of the statement, so the file is complete before
        // a test uses it.
        std::ofstream(root_ + "/Game.pac") << "x";
    }
    std::string root_;
};

TEST_F(FileMetaTest, TimesRoundTripToTheNanosecond) {
    // Nanoseconds in 64 bits, hence the LL. The odd remainders would be lost by anything that
    // rounds to coarser units.
    const FileTimes set{1100000000LL * 1000000000 + 250, 1000000000LL * 1000000000 + 123456789};
    ASSERT_TRUE(SetFileTimes("game.PAC", set));
    FileTimes got;
    ASSERT_TRUE(GetFileTimes("GAME.pac", &got));
    EXPECT_EQ(set.accessNs, got.accessNs);
    EXPECT_EQ(set.modifiedNs, got.modifiedNs);
    struct stat st;
    ASSERT_EQ(0, stat((root_ + "/Game.pac").c_str(), &st));
    EXPECT_EQ(1000000000, st.st_mtim.tv_sec);
    EXPECT_EQ(123456789, st.st_mtim.tv_nsec);

    EXPECT_FALSE(GetFileTimes("missing.pac", &got));
    EXPECT_FALSE(GetFileTimes("game.pac", nullptr));
    EXPECT_FALSE(SetFileTimes("missing.pac", set));
}

TEST_F(FileMetaTest, ModeIsThePermissionBits) {
    // 04751 carries the set-user-ID bit, so more than the lower nine bits must come back.
    for (u32 mode : {0644u, 0555u, 04751u}) {
        ASSERT_EQ(0, chmod((root_ + "/Game.pac").c_str(), mode));
        u32 got = 0;
        ASSERT_TRUE(GetFileMode("game.pac", &got));
        EXPECT_EQ(mode, got);
    }
    u32 got = 0;
    EXPECT_FALSE(GetFileMode("missing.pac", &got));
}

}  // namespace
