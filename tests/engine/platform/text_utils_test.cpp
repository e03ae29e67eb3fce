/*
 * Exercises the text helpers that take configuration lines and paths apart, then the file, drive
 * and folder queries, clock arithmetic and name comparison. The text functions work on byte
 * strings with two-byte characters, whose second byte may look like a separator or a letter, and
 * they write into buffers of a given size. Most cases therefore probe the limits: a full buffer, a
 * halved character, an absent field. The tests that query files, drives or folders use a fixture
 * that selects the headless host first.
 */
#include "engine/platform/text_utils.h"

#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/folders.h"
#include "host/sys/headless.h"
#include "tests/support/game_folder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

// "表" ends in 0x5C, the byte of a backslash.
const std::string kHyou = "\x95\x5c";

// The line ends at whichever comment mark comes first, ";" or "//", and blanks are then dropped
// from both ends. In "a // b ; c" the slashes come first, which leaves "a".
TEST(TrimLine, CutsCommentsAndBlanks) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"  KEY = a;b // c", "KEY = a"},
        {"\tPATH=c:\\game//sub\\x", "PATH=c:\\game"},  // "//" has no exception, even in a path
        {"a // b ; c", "a"},
        {"value\n", "value"},
        {" \t ", ""},
        {"; only a comment", ""},
        {"x \t", "x"},
    };
    for (const Case& c : cases) {
        // TrimLine edits the text in place, so it needs a writable copy.
        char buf[64];
        std::strcpy(buf, c.in);
        TrimLine(buf);
        EXPECT_STREQ(buf, c.out) << "input: " << c.in;
    }
}

// Fields count from 0 and lose the blanks around them. An empty field between two commas still
// exists and returns 1, as does field 0 of an empty text; an index past the last field returns 0
// and empties the output. A ";" ends the list, so field 1 of "a,b;c,d" is "b".
TEST(GetToken, FieldsOfACommaList) {
    struct Case {
        const char* text;
        int index;
        int ok;
        const char* field;
    } cases[] = {
        {"a, b ,c", 0, 1, "a"}, {"a, b ,c", 1, 1, "b"}, {"a, b ,c", 2, 1, "c"}, {"a, b ,c", 3, 0, ""},
        {"abc", 0, 1, "abc"},   {"a,,b", 1, 1, ""},     {"a,b;c,d", 1, 1, "b"}, {"", 0, 1, ""},
    };
    for (const Case& c : cases) {
        char out[16];
        // The filler makes a missing terminator or an untouched buffer visible.
        std::memset(out, 'X', sizeof out);
        EXPECT_EQ(GetToken(c.text, c.index, ',', out, sizeof out), c.ok) << c.text << " #" << c.index;
        EXPECT_STREQ(out, c.field) << c.text << " #" << c.index;
    }
}

TEST(GetToken, CutsAtTheBufferWithoutSplittingACharacter) {
    char out[4];
    // "ab表" needs 5 bytes with its terminator; the two-byte character must not be halved.
    std::string text = "ab" + kHyou + ",x";
    EXPECT_EQ(GetToken(text.c_str(), 0, ',', out, sizeof out), 1);
    EXPECT_STREQ(out, "ab");
}

TEST(GetTokenByString, NeedsTheSeparatorToOccur) {
    char out[16];
    // Without the separator in the text even field 0 is refused, whereas GetToken returns the
    // whole text as field 0.
    EXPECT_EQ(GetTokenByString("abc", 0, "::", out, sizeof out), 0);
    EXPECT_EQ(GetToken("abc", 0, ':', out, sizeof out), 1);
    EXPECT_EQ(GetTokenByString("a :: b::c", 1, "::", out, sizeof out), 1);
    EXPECT_STREQ(out, "b");
    EXPECT_EQ(GetTokenByString("a::b::c", 2, "::", out, sizeof out), 1);
    EXPECT_STREQ(out, "c");
    EXPECT_EQ(GetTokenByString("a::b::c", 3, "::", out, sizeof out), 0);
}

TEST(TypedTokens, ParseOrLeaveTheDefault) {
    u32 hex = 7;
    EXPECT_EQ(GetTokenHexOrInt("0x1F", 0, ',', &hex), 1);
    EXPECT_EQ(hex, 31u);
    EXPECT_EQ(GetTokenHexOrInt("1,0X1f", 1, ',', &hex), 1);
    EXPECT_EQ(hex, 31u);
    EXPECT_EQ(GetTokenHexOrInt("12", 0, ',', &hex), 1);
    EXPECT_EQ(hex, 12u);
    // A result of 1 says that the field exists, not that it is a number: "x1F" starts with no
    // digit and is stored as 0.
    EXPECT_EQ(GetTokenHexOrInt("x1F", 0, ',', &hex), 1);
    EXPECT_EQ(hex, 0u);
    // Colours use all 32 bits.
    EXPECT_EQ(GetTokenHexOrInt("0xFF800000", 0, ',', &hex), 1);
    EXPECT_EQ(hex, 0xFF800000u);

    u32 flag = 9;
    EXPECT_EQ(GetTokenBool("2", 0, ',', &flag), 1);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(GetTokenBool("abc", 0, ',', &flag), 1);
    EXPECT_EQ(flag, 0u);

    i32 i = 5;
    EXPECT_EQ(GetTokenInt("1, -42x", 1, ',', &i), 1);
    EXPECT_EQ(i, -42);
    EXPECT_EQ(GetTokenInt("1,2", 2, ',', &i), 0);
    EXPECT_EQ(i, -42) << "a missing field leaves the value";
    // A number too large for 32 bits stops at the largest i32 instead of wrapping.
    EXPECT_EQ(GetTokenInt("99999999999", 0, ',', &i), 1);
    EXPECT_EQ(i, 2147483647);

    u8 b = 0;
    // Narrow types keep only the low bits: 300 - 256 = 44, and below 70000 - 65536 = 4464.
    EXPECT_EQ(GetTokenU8("300", 0, ',', &b), 1);
    EXPECT_EQ(b, 44);  // stored as 8 bits
    u16 w = 0;
    EXPECT_EQ(GetTokenU16("70000", 0, ',', &w), 1);
    EXPECT_EQ(w, 4464);

    float f = 0;
    EXPECT_EQ(GetTokenFloat("0, 1.5e2", 1, ',', &f), 1);
    EXPECT_FLOAT_EQ(f, 150.0f);
    EXPECT_EQ(GetTokenFloat("1e999", 0, ',', &f), 1);
    EXPECT_TRUE(std::isinf(f));

    EXPECT_EQ(ParseHexOrInt(nullptr, &hex), 0);
    EXPECT_EQ(ParseHexOrInt("1", nullptr), 0);
}

TEST(Counting, CharsAndSubstrings) {
    // Matches do not overlap: "aaaa" holds "aa" at 0 and 2, while "aaa" has room for only one.
    EXPECT_EQ(CountSubstring("aaaa", "aa"), 2);
    EXPECT_EQ(CountSubstring("aaa", "aa"), 1);
    EXPECT_EQ(CountSubstring("abc", ""), 0);
    EXPECT_EQ(CountChar("a,b,,c", ','), 3);
}

TEST(FindAll, StopsAtCapacityAndSearchLength) {
    u32 out[4] = {99, 99, 99, 99};
    // The third argument limits how far the search goes, the last one how many offsets may be
    // stored; the result is the number found within both.
    EXPECT_EQ(FindAll("xaxaxaxa", "a", 100, out, 2), 2);
    EXPECT_EQ(out[0], 1u);
    EXPECT_EQ(out[1], 3u);
    EXPECT_EQ(out[2], 99u) << "nothing written past the capacity";

    EXPECT_EQ(FindAll("xaxaxaxa", "a", 4, out, 4), 2);  // offsets 1 and 3 begin before 4
    EXPECT_EQ(FindAll("aaaa", "aa", 100, out, 4), 2);
    EXPECT_EQ(out[1], 2u);
    EXPECT_EQ(FindAll("", "a", 10, out, 4), 0);
    EXPECT_EQ(FindAll("abc", "", 10, out, 4), 0);
    EXPECT_EQ(FindAll("abc", "a", 10, nullptr, 4), 0);
}

TEST(CopyMbChar, NeverOverrunsTheBuffer) {
    char buf[4];
    EXPECT_EQ(CopyMbChar("ab", buf, sizeof buf), 1);
    EXPECT_STREQ(buf, "a");
    EXPECT_EQ(CopyMbChar((kHyou + "x").c_str(), buf, sizeof buf), 2);
    EXPECT_EQ(std::string(buf), kHyou);
    EXPECT_EQ(CopyMbChar("\x95", buf, sizeof buf), 1) << "a lead byte before the terminator is one byte";
    EXPECT_EQ(CopyMbChar("", buf, sizeof buf), 0);
    // Without a buffer the call only measures the character.
    EXPECT_EQ(CopyMbChar(kHyou.c_str(), nullptr, 0), 2);

    char small[2] = {'Q', 'Q'};
    // With room for one byte a two-byte character is refused and only the terminator is written,
    // so no lone lead byte is left behind.
    EXPECT_EQ(CopyMbChar(kHyou.c_str(), small, 1), 0);
    EXPECT_EQ(small[0], '\0');
    EXPECT_EQ(small[1], 'Q') << "the byte past the buffer is untouched";
    // A one-byte character may fill the whole buffer, and then no terminator follows it.
    EXPECT_EQ(CopyMbChar("z", small, 1), 1);
    EXPECT_EQ(small[0], 'z');
}

TEST(ReplaceSeparator, RebuildsWithinTheCapacity) {
    char text[32] = "a , b,c ;x";
    // The fields are trimmed and joined anew, so the blanks disappear and ";x" is dropped as a
    // comment. A second call finds no comma and returns 0.
    EXPECT_EQ(ReplaceSeparator(text, sizeof text, ",", "|"), 1);
    EXPECT_STREQ(text, "a|b|c");
    EXPECT_EQ(ReplaceSeparator(text, sizeof text, ",", "|"), 0);
    EXPECT_STREQ(text, "a|b|c");

    // Growing separators would pass the buffer's end: refused, text kept.
    char tight[8] = "a,b,c,d";
    // Four letters and three separators of 3 bytes make 13 bytes plus the terminator, too many for
    // 8. With "<>" the result takes 11 and fits into 16.
    EXPECT_EQ(ReplaceSeparator(tight, sizeof tight, ",", "<->"), 0);
    EXPECT_STREQ(tight, "a,b,c,d");
    char roomy[16] = "a,b,c,d";
    EXPECT_EQ(ReplaceSeparator(roomy, sizeof roomy, ",", "<>"), 1);
    EXPECT_STREQ(roomy, "a<>b<>c<>d");
}

// The directory part runs through the last separator, either slash, and includes it. A path
// without one comes back whole.
TEST(SplitPath, DirectoryPartIsMultibyteAware) {
    struct Case {
        std::string path;
        std::string dir;
    } cases[] = {
        {"c:\\game\\a/b.txt", "c:\\game\\a/"},
        {"b.txt", "b.txt"},
        {"dir\\" + kHyou, "dir\\"},  // the trail byte 0x5C is not a separator
        {kHyou + "\\b.txt", kHyou + "\\"},
        {"a/" + kHyou + kHyou + "/c", "a/" + kHyou + kHyou + "/"},
        {"x\\", "x\\"},
    };
    for (const Case& c : cases) {
        char dir[64];
        EXPECT_EQ(SplitPath(c.path.c_str(), dir, sizeof dir, 0, nullptr, 0, nullptr, 0), 1) << c.path;
        EXPECT_EQ(std::string(dir), c.dir) << c.path;
    }
}

TEST(SplitPath, RefusesOutputsThatDoNotFit) {
    char dir[6];
    // "folder\" needs 8 bytes with its terminator; the refusal empties the output rather than
    // leaving a cut path.
    EXPECT_EQ(SplitPath("folder\\file", dir, sizeof dir, 0, nullptr, 0, nullptr, 0), 0);
    EXPECT_STREQ(dir, "");
    EXPECT_EQ(SplitPath(nullptr, dir, sizeof dir, 0, nullptr, 0, nullptr, 0), 0);
}

class TextUtilsHost : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
};

TEST_F(TextUtilsHost, SplitPathWithFullPath) {
    testsupport::GameFolder game;
    ASSERT_TRUE(game.AddFile("sub/b.txt", "x"));
    char dir[512], full[512], file[64];
    ASSERT_EQ(SplitPath("sub\\b.txt", dir, sizeof dir, 1, full, sizeof full, file, sizeof file), 1);
    EXPECT_STREQ(file, "b.txt");
    std::string f = full;
    ASSERT_GT(f.size(), 9u);
    // "sub/b.txt" is 9 characters long and "b.txt" is 5, so the directory is the full path without
    // its last 5.
    EXPECT_EQ(f.substr(f.size() - 9), "sub/b.txt");
    EXPECT_EQ(std::string(dir), f.substr(0, f.size() - 5));
    EXPECT_EQ(full[0], '/') << "absolute";

    char tinyFile[3];
    EXPECT_EQ(SplitPath("sub\\b.txt", dir, sizeof dir, 1, full, sizeof full, tinyFile, sizeof tinyFile), 0);
}

TEST_F(TextUtilsHost, FileAndDirectoryTests) {
    testsupport::GameFolder game;
    ASSERT_TRUE(game.AddFile("Data/File.TXT", "x"));
    // Names match whatever their case, and backslashes separate folders, although the file was
    // added as "Data/File.TXT".
    EXPECT_EQ(FileExists("data\\file.txt"), 1);
    EXPECT_EQ(DirectoryExists("data\\file.txt"), 0);
    EXPECT_EQ(DirectoryExists("DATA"), 1);
    EXPECT_EQ(FileExists("data"), 0);
    EXPECT_EQ(FileExists("data\\none.txt"), 0);
    EXPECT_EQ(FileExists(""), 0);
    EXPECT_EQ(DirectoryExists(""), 0);

    host::sys::headless::FailOpenMatching("File.TXT");
    EXPECT_EQ(FileExists("data\\file.txt"), 0) << "a file that does not open does not count";
}

TEST_F(TextUtilsHost, DriveClasses) {
    struct Case {
        u32 kind;
        u32 cls;
    } cases[] = {
        {host::sys::kDriveCdrom, 2},   {host::sys::kDriveFixed, 1},  {host::sys::kDriveRemovable, 3},
        {host::sys::kDriveRamDisk, 4}, {host::sys::kDriveRemote, 5}, {host::sys::kDriveUnknown, 0},
    };
    for (const Case& c : cases) {
        host::sys::headless::SetDrive('e', c.kind, "LABEL", "/tmp");
        char label[kVolumeLabelSize] = {};
        EXPECT_EQ(GetDriveInfo("e:\\", label, sizeof label), c.cls) << c.kind;
        EXPECT_STREQ(label, "LABEL");
    }
    // The earlier text must survive a drive that does not exist.
    char label[kVolumeLabelSize] = "kept";
    EXPECT_EQ(GetDriveInfo("q:\\", label, sizeof label), 0u);
    EXPECT_STREQ(label, "kept") << "no label read, nothing copied";
    EXPECT_EQ(GetDriveInfo("", label, sizeof label), 0u);

    // The longest label a drive can have fits the label buffer whole.
    std::string longLabel(kVolumeLabelSize - 1, 'L');
    host::sys::headless::SetDrive('f', host::sys::kDriveCdrom, longLabel.c_str(), "/tmp");
    char full[kVolumeLabelSize];
    EXPECT_EQ(GetDriveInfo("f:\\", full, sizeof full), 2u);
    EXPECT_EQ(std::string(full), longLabel);
}

TEST_F(TextUtilsHost, SpecialFolders) {
    char out[512];
    EXPECT_EQ(GetSpecialFolder(host::sys::kFolderAppData, out, sizeof out), 1);
    EXPECT_NE(out[0], '\0');
    EXPECT_EQ(DirectoryExists(out), 1);
    // An id without a folder gives 0 and clears the path left by the call before.
    EXPECT_EQ(GetSpecialFolder(0x7777, out, sizeof out), 0);
    EXPECT_STREQ(out, "");
}

TEST(Numbers, ElapsedFractionAcrossTheClockWrap) {
    // The arguments are start, duration and now. Unsigned subtraction carries across the wrap:
    // 0x100 - 0xFFFFFF00 is 0x200, half of 0x400.
    EXPECT_DOUBLE_EQ(ElapsedFraction(0xFFFFFF00u, 0x400, 0x100), 0.5);
    EXPECT_DOUBLE_EQ(ElapsedFraction(1000, 500, 1250), 0.5);
    EXPECT_NEAR(DegToRad(180.0f), 3.14159265358979, 1e-12);
    EXPECT_EQ(AbsInt(-5), 5);
    EXPECT_EQ(Square(-7), 49);
}

TEST(Names, CaseFoldingLeavesTwoByteCharactersAlone) {
    EXPECT_TRUE(EqualsNoCase("Start", "sTART"));
    EXPECT_FALSE(EqualsNoCase("start", "star"));
    // 0x83 0x41 and 0x83 0x61 are different characters though their trail bytes are 'A' and 'a'.
    EXPECT_FALSE(EqualsNoCase("\x83\x41", "\x83\x61"));
    // The first argument is a field of the given width, which ends at a terminator or at its last
    // byte.
    EXPECT_TRUE(EqualsNoCaseField("abc", "ABC", 3)) << "a full field has no terminator";
    EXPECT_FALSE(EqualsNoCaseField("ab", "ABC", 3));
    EXPECT_FALSE(EqualsNoCaseField("abcd", "ABC", 3));
}

}  // namespace
