#include "engine/resources/config_file.h"

#include "engine/resources/resource_locator.h"
#include "host/sys/backend.h"
#include "host/sys/headless.h"
#include "tests/support/game_folder.h"
#include "tests/support/resource_refs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <string>

namespace {

class ConfigFileTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }

    // Opens a loose text written under the game folder.
    bool OpenText(const std::string& text) {
        if (!game.AddFile("script/_cfg.txt", text)) return false;
        return config.Open(testsupport::LooseRef("script/_cfg.txt")) == 1;
    }

    std::string Value(const char* section, const char* key, int* found) {
        char out[64];
        *found = config.ReadValue(section, key, out, sizeof out);
        return out;
    }

    testsupport::GameFolder game;
    ConfigFile config;
};

TEST_F(ConfigFileTest, Lookups) {
    ASSERT_TRUE(
        OpenText("OUTSIDE=1\r\n"
                 "[FIRST]\r\n"
                 "KEY=a=b\r\n"
                 "  NUM = 12 ; note\r\n"
                 "EMPTY=\r\n"
                 "BARE\r\n"
                 "Mixed=m\r\n"
                 "// comment line\r\n"
                 "\r\n"
                 "[ SECOND ]   ; header comment\r\n"
                 "LATER=x\r\n"
                 "KEY=second\r\n"));
    struct Case {
        const char* section;
        const char* key;
        int found;
        const char* value;
    } cases[] = {
        {"FIRST", "KEY", 1, "a"},       {"FIRST", "NUM", 1, "12"},   {"FIRST", "EMPTY", 1, ""},
        {"FIRST", "BARE", 1, ""},       {"FIRST", "Mixed", 1, "m"},  {"FIRST", "MIXED", 0, ""},
        {"first", "KEY", 0, ""},        {"FIRST", "LATER", 0, ""},   {"SECOND", "LATER", 1, "x"},
        {"SECOND", "KEY", 1, "second"}, {"FIRST", "OUTSIDE", 0, ""}, {"THIRD", "KEY", 0, ""},
    };
    for (const Case& c : cases) {
        int found = -1;
        EXPECT_EQ(Value(c.section, c.key, &found), c.value) << c.section << "/" << c.key;
        EXPECT_EQ(found, c.found) << c.section << "/" << c.key;
    }
}

TEST_F(ConfigFileTest, SectionNameWithATrailByteLikeABracket) {
    // "ゾ" is 0x83 0x5D: its trail byte is "]" and must not end the name.
    const std::string zo = "\x83\x5d";
    ASSERT_TRUE(OpenText("[" + zo + "A]\nK=1\n[" + zo + "]\nK=2\n"));
    char out[8];
    EXPECT_EQ(config.ReadValue((zo + "A").c_str(), "K", out, sizeof out), 1);
    EXPECT_STREQ(out, "1");
    EXPECT_EQ(config.ReadValue(zo.c_str(), "K", out, sizeof out), 1);
    EXPECT_STREQ(out, "2");
    EXPECT_EQ(config.ReadValue("\x83", "K", out, sizeof out), 0);
}

TEST_F(ConfigFileTest, TypedGetters) {
    ASSERT_TRUE(OpenText("[S]\nEMPTY=\nNUM=-3\nBIG=300\nFLAG=2\nHEX=ff\nODD=12G4\nPREFIXED=0x1A\n[E]\n"));
    i32 i = 77;
    EXPECT_EQ(config.GetInt("S", "EMPTY", &i), 1);
    EXPECT_EQ(i, 0);
    i = 77;
    EXPECT_EQ(config.GetInt("S", "MISSING", &i), 0);
    EXPECT_EQ(i, 77) << "a missing key leaves the default";
    EXPECT_EQ(config.GetInt("S", "NUM", &i), 1);
    EXPECT_EQ(i, -3);
    u8 b = 0;
    EXPECT_EQ(config.GetU8("S", "BIG", &b), 1);
    EXPECT_EQ(b, 44);
    u16 w = 0;
    EXPECT_EQ(config.GetU16("S", "NUM", &w), 1);
    EXPECT_EQ(w, 0xFFFD);
    u32 flag = 0;
    EXPECT_EQ(config.GetBool("S", "FLAG", &flag), 1);
    EXPECT_EQ(flag, 1u);
    u32 hex = 0;
    EXPECT_EQ(config.GetHex("S", "HEX", &hex), 1);
    EXPECT_EQ(hex, 255u);
    EXPECT_EQ(config.GetHex("S", "ODD", &hex), 1);
    EXPECT_EQ(hex, 4612u);
    EXPECT_EQ(config.GetHex("S", "PREFIXED", &hex), 1);
    EXPECT_EQ(hex, 0x1Au);
}

TEST_F(ConfigFileTest, MissingFile) {
    EXPECT_EQ(config.Open(testsupport::LooseRef("script/none.txt")), 0);
    ASSERT_TRUE(OpenText("[S]\nK=v\n"));
    game.Remove("script/_cfg.txt");
    char out[8] = "keep";
    EXPECT_EQ(config.ReadValue("S", "K", out, sizeof out), 0);
    EXPECT_STREQ(out, "keep") << "a file that does not open leaves the buffer";
}

TEST_F(ConfigFileTest, ValueIsCutToTheBuffer) {
    ASSERT_TRUE(OpenText("[S]\nK=0123456789\n"));
    char out[5];
    EXPECT_EQ(config.ReadValue("S", "K", out, sizeof out), 1);
    EXPECT_STREQ(out, "0123");
}

TEST_F(ConfigFileTest, TextInsideAnArchiveEndsAtItsEntry) {
    // The next entry holds a later part of the section and a section of its own; a
    // search must not run on into it, whether the text is read from the file or kept.
    ASSERT_TRUE(game.WritePac(
        "srp.pac", {{"_system", "[GAMESYSTEM]\r\nTITLE=t\r\n"}, {"_other", "LEAK=1\r\n[OTHER]\r\nKEY=2\r\n"}}));
    for (bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "kept" : "read from the file");
        host::sys::headless::SettleFilesAtOnce(settled);
        ResourceLocator locator;
        ResourceRef ref;
        ASSERT_EQ(locator.Find("_system", RES_SCRIPT, 0, &ref), 1);
        ASSERT_EQ(config.Open(ref), 1);
        char out[16];
        EXPECT_EQ(config.ReadValue("GAMESYSTEM", "TITLE", out, sizeof out), 1);
        EXPECT_STREQ(out, "t");
        EXPECT_EQ(config.ReadValue("GAMESYSTEM", "LEAK", out, sizeof out), 0);
        EXPECT_EQ(config.ReadValue("OTHER", "KEY", out, sizeof out), 0);

        // The second entry on its own sees both.
        ASSERT_EQ(locator.Find("_other", RES_SCRIPT, 0, &ref), 1);
        ASSERT_EQ(config.Open(ref), 1);
        EXPECT_EQ(config.ReadValue("OTHER", "KEY", out, sizeof out), 1);
        EXPECT_STREQ(out, "2");
    }
}

// A text is kept between reads while its file stays as it was; every change to
// the file is seen by the next read.
TEST_F(ConfigFileTest, AKeptTextGivesWayToTheChangedFile) {
    host::sys::headless::SettleFilesAtOnce(true);
    ASSERT_TRUE(OpenText("[S]\nK=1\n"));
    int found = 0;
    EXPECT_EQ(Value("S", "K", &found), "1");
    const u64 calls = host::sys::headless::FileCalls();
    EXPECT_EQ(Value("S", "K", &found), "1");
    EXPECT_EQ(Value("S", "OTHER", &found), "");
    EXPECT_EQ(host::sys::headless::FileCalls() - calls, 2u) << "one look at the file a read";

    // Rewritten within one tick of the file times, only the times set here tell.
    const std::string path = game.NativePath("script/_cfg.txt");
    const struct {
        const char* text;
        time_t modified;
        const char* value;
    } changes[] = {{"[S]\nK=2\n", 1000000000, "2"}, {"[S]\nK=3\n", 1000000001, "3"}, {"[S]\nK=4\n", 0, "4"}};
    for (const auto& c : changes) {
        ASSERT_TRUE(game.AddFile("script/_cfg.txt", c.text));
        if (c.modified) {
            const timespec times[2] = {{c.modified, 0}, {c.modified, 0}};
            ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
        }
        EXPECT_EQ(Value("S", "K", &found), c.value);
        EXPECT_EQ(found, 1);
    }

    game.Remove("script/_cfg.txt");
    char out[8] = "keep";
    EXPECT_EQ(config.ReadValue("S", "K", out, sizeof out), 0);
    EXPECT_STREQ(out, "keep") << "a file gone is not read from the kept text";
}

TEST_F(ConfigFileTest, OverlongLineStaysOneLine) {
    // The part of a line past the reader's buffer must not pass for a line of its own.
    std::string pad = "PAD=" + std::string(kConfigLineSize - 5, 'x');
    ASSERT_TRUE(OpenText("[S]\n" + pad + "HIDDEN=1\n" + pad + "[T]\nAFTER=2\n"));
    char out[16];
    EXPECT_EQ(config.ReadValue("S", "HIDDEN", out, sizeof out), 0);
    EXPECT_EQ(config.ReadValue("S", "AFTER", out, sizeof out), 1) << "the cut-off header did not end the section";
    EXPECT_STREQ(out, "2");
    EXPECT_EQ(config.ReadValue("T", "AFTER", out, sizeof out), 0);
}

TEST_F(ConfigFileTest, NulBytesDoNotHideAnOverlongLine) {
    // A NUL inside the part that fills the buffer, and one inside the part that is
    // skipped: neither may make the reader lose track of where the line ends.
    const std::string nulFirst = std::string("PAD=1\0", 6) + std::string(kConfigLineSize - 7, 'x');
    const std::string plain = "PAD=" + std::string(kConfigLineSize - 5, 'x');
    ASSERT_TRUE(OpenText("[S]\n" + nulFirst + "HIDDEN=1\n" + plain + std::string("z\0z\n", 4) + "NEXT=3\n[T]\n"));
    char out[16];
    EXPECT_EQ(config.ReadValue("S", "HIDDEN", out, sizeof out), 0) << "the rest of a cut line is no line";
    EXPECT_EQ(config.ReadValue("S", "NEXT", out, sizeof out), 1) << "the line after a cut line is read";
    EXPECT_STREQ(out, "3");
}

TEST_F(ConfigFileTest, SearchesGiveUpAtTheLineLimit) {
    std::string filler;
    for (int i = 0; i < kConfigMaxLines; ++i) filler += "F=0\n";
    ASSERT_TRUE(OpenText("[NEAR]\n" + filler.substr(0, 4 * (kConfigMaxLines - 1)) + "KEY=near\n"));
    char out[16];
    EXPECT_EQ(config.ReadValue("NEAR", "KEY", out, sizeof out), 1) << "the last line within the limit";
    EXPECT_STREQ(out, "near");
    // At the limit the key is not found, rather than taking whatever line is there.
    ASSERT_TRUE(OpenText("[FAR]\n" + filler + "KEY=far\n"));
    EXPECT_EQ(config.ReadValue("FAR", "KEY", out, sizeof out), 0);
    EXPECT_STREQ(out, "");

    ASSERT_TRUE(OpenText(filler + "[LATE]\nKEY=late\n"));
    EXPECT_EQ(config.ReadValue("LATE", "KEY", out, sizeof out), 0);
}

TEST_F(ConfigFileTest, EndOfFileByte) {
    // Text mode ends the file at 0x1A.
    ASSERT_TRUE(OpenText(std::string("[S]\nA=1\n\x1a\nB=2\n")));
    char out[8];
    EXPECT_EQ(config.ReadValue("S", "A", out, sizeof out), 1);
    EXPECT_EQ(config.ReadValue("S", "B", out, sizeof out), 0);
}

}  // namespace
