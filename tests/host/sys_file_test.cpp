/*
 * Checks how program paths, in Shift-JIS with backslashes, drive letters and mixed ASCII case,
 * become real paths on a case-sensitive file system, and how the file calls behave on top of that.
 * The tests create files natively under the headless root and then name them the way the program
 * would. Native names are UTF-8, so Japanese ones are converted when the files are made, and
 * GetFullPath gives its result back in Shift-JIS.
 */
#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/folders.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <string>

#include "tests/support/headless_root.h"

using namespace host::sys;

namespace {

// "表" ends in 0x5C, the backslash byte; "ソ" likewise.
const char kHyou[] = "\x95\x5c";
const char kSo[] = "\x83\x5c";

using SysFileTest = testsupport::HeadlessRootTest;

// Splitting must go by character: cutting at each 0x5C byte would break both Japanese names in
// two. Doubled and trailing separators, "." and ".." drop out of the result.
TEST_F(SysFileTest, ResolvesEachComponentIgnoringAsciiCase) {
    std::string hyou = SjisToUtf8(kHyou);
    std::string so = SjisToUtf8(kSo);
    MakeNativeDir("Data");
    MakeNativeDir("Data/" + hyou + "Dir");
    WriteNative("Data/" + hyou + "Dir/" + so + "File.TXT", "x");
    WriteNative("Data/plain.bin", "y");

    struct Case {
        // The path as the program passes it, and the UTF-8 path expected below the root.
        std::string in, want;
    } cases[] = {
        {std::string("data\\") + kHyou + "dir\\" + kSo + "file.txt", "Data/" + hyou + "Dir/" + so + "File.TXT"},
        {std::string("DATA/") + kHyou + "DIR/" + kSo + "FILE.txt", "Data/" + hyou + "Dir/" + so + "File.TXT"},
        {"data\\\\PLAIN.BIN", "Data/plain.bin"},
        {"./data/sub/../plain.bin", "Data/plain.bin"},
        {"data\\plain.bin\\", "Data/plain.bin"},
        // Missing parts keep their spelling; the existing prefix is still matched.
        {"data\\NoSuch\\File.Txt", "Data/NoSuch/File.Txt"},
        {"DATA\\new.txt", "Data/new.txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(Native(c.want), NativePath(c.in.c_str())) << c.in;

    EXPECT_TRUE(FileExists((std::string("data\\") + kHyou + "DIR\\" + kSo + "file.txt").c_str()));
    // The trail byte 0x5C is not a separator: without it the name is another one.
    EXPECT_FALSE(FileExists("data\\\x95\\dir"));
}

TEST_F(SysFileTest, ExactSpellingWinsOverOtherCases) {
    WriteNative("Name.txt", "upper");
    WriteNative("name.txt", "lower");
    WriteNative("NAME.TXT", "caps");
    EXPECT_EQ(Native("name.txt"), NativePath("name.txt"));
    EXPECT_EQ(Native("NAME.TXT"), NativePath("NAME.TXT"));
    // No exact match: the same one of the others every time.
    std::string pick = NativePath("nAmE.txt");
    // The first of the three in byte order, where capitals come before small letters.
    EXPECT_EQ(Native("NAME.TXT"), pick);
}

// Each step changes the folder natively and asks again at once, so a listing kept from an earlier
// lookup would give a stale answer.
TEST_F(SysFileTest, ChangesToAFolderAreSeenAtOnce) {
    MakeNativeDir("Dir");
    EXPECT_FALSE(FileExists("dir\\SAVE.DAT"));
    WriteNative("Dir/Save.dat", "1");
    EXPECT_EQ(Native("Dir/Save.dat"), NativePath("dir\\SAVE.DAT"));
    ASSERT_EQ(0, std::rename(Native("Dir/Save.dat").c_str(), Native("Dir/save.DAT").c_str()));
    EXPECT_EQ(Native("Dir/save.DAT"), NativePath("dir\\SAVE.DAT"));
    ASSERT_EQ(0, unlink(Native("Dir/save.DAT").c_str()));
    EXPECT_FALSE(FileExists("dir\\SAVE.DAT"));
}

TEST_F(SysFileTest, AbsoluteAndDrivePaths) {
    MakeNativeDir("disc");
    WriteNative("disc/Movie.mpg", "m");
    headless::SetDrive('q', kDriveCdrom, "DISC", Native("disc").c_str());
    EXPECT_EQ(Native("disc/Movie.mpg"), NativePath("Q:\\MOVIE.MPG"));
    // The folder x does not exist and need not, since x and the first ".." cancel out by name.
    EXPECT_EQ(Native("disc/Movie.mpg"), NativePath("q:/x/../../movie.mpg"));  // never above the drive
    EXPECT_EQ(Native("disc"), NativePath("q:\\"));
    EXPECT_EQ("", NativePath("r:\\movie.mpg"));  // no such drive
    EXPECT_EQ(nullptr, OpenFile("r:\\movie.mpg", "rb"));
    // An absolute native path goes through the same matching, so DISC finds disc.
    EXPECT_EQ(Native("disc/Movie.mpg"), NativePath(Native("DISC/movie.mpg").c_str()));
}

TEST_F(SysFileTest, OpenFileIsBinaryAndRefusesFolders) {
    MakeNativeDir("save");
    // Text mode is asked for, yet the two lines must stay 2 bytes each.
    FILE* f = OpenFile("SAVE\\a.dat", "wt");
    ASSERT_NE(nullptr, f);
    std::fputs("1\n2\n", f);
    std::fclose(f);
    FileInfo info;
    ASSERT_TRUE(StatFile("save\\A.DAT", &info));
    EXPECT_EQ(4u, info.size);  // no "\r\n" added
    EXPECT_FALSE(info.isDirectory);
    EXPECT_GT(info.modifiedNs, 0);

    // On Linux a plain fopen can open a folder for reading, so the refusal has to come from
    // OpenFile.
    EXPECT_EQ(nullptr, OpenFile("save", "rb"));
    EXPECT_TRUE(DirectoryExists("SAVE"));
    EXPECT_FALSE(FileExists("SAVE"));
    EXPECT_FALSE(DirectoryExists("save\\a.dat"));
}

TEST_F(SysFileTest, FailOpenMatchingInjectsOpenFailures) {
    WriteNative("Bg.pac", "p");
    WriteNative("other.pac", "o");
    headless::FailOpenMatching("BG.PAC");
    EXPECT_EQ(nullptr, OpenFile("bg.pac", "rb"));
    // A file that does not match the pattern shows that the fault is not a general one.
    FILE* f = OpenFile("other.pac", "rb");
    EXPECT_NE(nullptr, f);
    if (f) std::fclose(f);
    headless::FailOpenMatching("");
    f = OpenFile("bg.pac", "rb");
    EXPECT_NE(nullptr, f);
    if (f) std::fclose(f);
}

TEST_F(SysFileTest, FoldersRenameAndRemove) {
    EXPECT_TRUE(MakeDirectory("Save"));
    EXPECT_TRUE(MakeDirectory("save"));  // already there: fine
    EXPECT_FALSE(MakeDirectory("missing\\child"));
    WriteNative("Save/file", "f");
    // A file already has this name, so unlike an existing folder it is a failure.
    EXPECT_FALSE(MakeDirectory("save\\FILE"));

    WriteNative("Save/new.tmp", "new");
    WriteNative("Save/Slot.dat", "old");
    ASSERT_TRUE(RenameFile("save\\new.tmp", "SAVE\\slot.dat"));  // replaces the existing one
    FileInfo info;
    ASSERT_TRUE(StatFile("save\\slot.dat", &info));
    EXPECT_EQ(3u, info.size);
    EXPECT_FALSE(FileExists("save\\new.tmp"));
    // The replaced file's spelling survives: the target was resolved to Slot.dat before the
    // rename.
    EXPECT_EQ(Native("Save/Slot.dat"), NativePath("save\\slot.dat"));

    EXPECT_TRUE(RemoveFile("save\\SLOT.DAT"));
    EXPECT_FALSE(RemoveFile("save\\SLOT.DAT"));
}

TEST_F(SysFileTest, FullAndProgramPaths) {
    MakeNativeDir("Game");
    char buf[4096];
    ASSERT_TRUE(GetFullPath("game\\sub\\..\\x.txt", buf, sizeof buf));
    // Neither sub nor x.txt exists. The path is worked out by name, and only the part that exists,
    // Game, takes its spelling from the disk.
    EXPECT_EQ(Utf8ToSjis(Native("Game/x.txt").c_str()), buf);
    char tiny[4];
    EXPECT_FALSE(GetFullPath("game", tiny, sizeof tiny));
    // A buffer that is too small gets an empty string, not a cut path.
    EXPECT_EQ('\0', tiny[0]);

    ASSERT_TRUE(GetProgramPath(buf, sizeof buf));
    // Until SetProgramPath is called, the program path lies directly under the headless root.
    EXPECT_EQ(Utf8ToSjis(Native("orvanto").c_str()), buf);
    headless::SetProgramPath("/opt/\x83\x51\x81\x5b\x83\x80/orvanto");  // ゲーム
    ASSERT_TRUE(GetProgramPath(buf, sizeof buf));
    EXPECT_STREQ("/opt/\x83\x51\x81\x5b\x83\x80/orvanto", buf);
    EXPECT_FALSE(GetProgramPath(tiny, sizeof tiny));
}

TEST_F(SysFileTest, EachUseHeadlessGivesAFreshRoot) {
    WriteNative("left.txt", "x");
    // Held as a string of its own, so it still names the old root after the switch.
    std::string first = root_;
    host::UseHeadless();
    EXPECT_NE(first, headless::Root());
    EXPECT_FALSE(FileExists("left.txt"));
    EXPECT_NE(0, access(first.c_str(), F_OK));  // the old one is cleaned up
}

}  // namespace
