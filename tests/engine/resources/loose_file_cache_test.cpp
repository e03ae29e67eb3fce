/*
 * Tests a cache that answers whether a loose file exists and how large it is, for relative paths
 * and for paths on a drive. Answers are remembered, so changes on disk count only after Recheck.
 * The tests build a temporary game folder, query it through Find, and compare the headless host's
 * count of file calls to prove that repeated questions do not touch the disk.
 */
#include "engine/resources/loose_file_cache.h"

#include "host/sys/backend.h"
#include "host/sys/folders.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"
#include "tests/support/game_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// "表" ends in 0x5C, the backslash byte.
const std::string kHyou = "\x95\x5c";

// gtest makes a new fixture for each test, so no remembered answer passes from one test to
// another.
class LooseFileCacheTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
    testsupport::GameFolder game;
    LooseFileCache cache;
};

TEST_F(LooseFileCacheTest, FindsRegularFilesWithTheirSize) {
    ASSERT_TRUE(game.AddFile("script/Start.TXT", "12345"));
    ASSERT_TRUE(game.AddFile("op.mpg", "m"));
    ASSERT_TRUE(game.AddFile("grp/sub/bg.bmp", "bg"));
    ASSERT_TRUE(game.AddFile(kHyou + "/" + kHyou + ".grp", "hyou"));
    // A folder whose name looks like a file's; Find must not report it.
    ASSERT_TRUE(game.AddFolder("script/folder.txt"));
    const std::string disc = game.Root() + "/disc";
    ASSERT_TRUE(game.AddFile("disc/root.bin", "rt"));
    ASSERT_TRUE(game.AddFile("disc/GAME/voice/v1.ogg", "voice"));
    host::sys::headless::SetDrive('g', host::sys::kDriveCdrom, "DISC", disc.c_str());

    struct Case {
        std::string path;
        int found;
        u64 size;
    } cases[] = {
        {"script/start.txt", 1, 5},
        {"SCRIPT\\START.txt", 1, 5},
        {"op.mpg", 1, 1},
        {"grp/sub/BG.bmp", 1, 2},
        // The trail byte 0x5C is no separator.
        {kHyou + "/" + kHyou + ".grp", 1, 4},
        {"g:\\root.bin", 1, 2},
        {"g:\\GAME/voice/v1.ogg", 1, 5},
        {"script/folder.txt", 0, 0},
        {"script/none.txt", 0, 0},
        {"none/start.txt", 0, 0},
        {"script/", 0, 0},
        {"h:\\root.bin", 0, 0},
        {"", 0, 0},
    };
    // The second round repeats the questions to the same cache, so remembered answers must agree
    // with the first ones, misses included.
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases) {
            // A value no case expects, so a find that leaves the size unset is noticed.
            u64 size = 99;
            EXPECT_EQ(cache.Find(c.path.c_str(), &size), c.found) << host::sys::SjisToUtf8(c.path.c_str());
            if (c.found) {
                EXPECT_EQ(size, c.size) << c.path;
            }
        }
    EXPECT_EQ(cache.Find(nullptr, nullptr), 0);
}

TEST_F(LooseFileCacheTest, AFileThatDoesNotOpenIsNotFound) {
    ASSERT_TRUE(game.AddFile("se/locked.wav", "w"));
    host::sys::headless::FailOpenMatching("locked.wav");
    EXPECT_EQ(cache.Find("se/locked.wav", nullptr), 0);
    host::sys::headless::FailOpenMatching("");
    // The earlier miss may be remembered, so the cache has to be told to look again.
    cache.Recheck();
    EXPECT_EQ(cache.Find("se/locked.wav", nullptr), 1);
}

TEST_F(LooseFileCacheTest, EachFolderIsLookedAtOncePerRecheck) {
    ASSERT_TRUE(game.AddFile("grp/a.bmp", "a"));
    ASSERT_TRUE(game.AddFile("grp/b.bmp", "bb"));
    cache.Find("grp/a.bmp", nullptr);
    // This folder does not exist yet; its absence must be remembered as well.
    cache.Find("chr/a.tga", nullptr);
    // Counted after both folders have been looked at, so the loop below must add nothing, even for
    // grp/c.bmp, which was never asked for before.
    const u64 before = host::sys::headless::FileCalls();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cache.Find("grp/a.bmp", nullptr), 1);
        EXPECT_EQ(cache.Find("grp/c.bmp", nullptr), 0);
        EXPECT_EQ(cache.Find("chr/a.tga", nullptr), 0);
    }
    EXPECT_EQ(host::sys::headless::FileCalls(), before);

    // A listed file is looked at once, the first time it is asked for.
    u64 size = 0;
    EXPECT_EQ(cache.Find("grp/b.bmp", &size), 1);
    EXPECT_EQ(size, 2u);
    const u64 afterB = host::sys::headless::FileCalls();
    EXPECT_GT(afterB, before);
    EXPECT_EQ(cache.Find("grp/b.bmp", &size), 1);
    EXPECT_EQ(host::sys::headless::FileCalls(), afterB);

    // Grows the file from 2 to 4 bytes; the new size is expected only after Recheck.
    ASSERT_TRUE(game.AddFile("grp/b.bmp", "bbbb"));
    ASSERT_TRUE(game.AddFile("chr/a.tga", "c"));
    cache.Recheck();
    EXPECT_EQ(cache.Find("grp/b.bmp", &size), 1);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(cache.Find("chr/a.tga", nullptr), 1);
    // A file found earlier must also be forgotten once it is gone and Recheck has run.
    ASSERT_TRUE(game.Remove("grp/a.bmp"));
    cache.Recheck();
    EXPECT_EQ(cache.Find("grp/a.bmp", nullptr), 0);
}

}  // namespace
