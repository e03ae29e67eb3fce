/*
 * Checks folder listings, which are snapshots of the names in one folder, looked up without regard
 * to ASCII case, together with the counter of file calls and the times StatFile reports. The tests
 * lay out files with the native helpers and then read them back through ListFolder, StatFile and
 * FileReader, spelling the names differently on purpose. A listing is not refreshed, so a caller
 * that wants to see a change has to ask for a new one.
 */
#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/file_reader.h"
#include "host/sys/folder_listing.h"
#include "host/sys/folders.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cstdio>
#include <string>

#include "tests/support/headless_root.h"

using namespace host::sys;

namespace {

// "表" ends in 0x5C, the backslash byte.
const char kHyou[] = "\x95\x5c";

using FolderListingTest = testsupport::HeadlessRootTest;

TEST_F(FolderListingTest, NamesMatchIgnoringAsciiCase) {
    MakeNativeDir("Script");
    MakeNativeDir("Script/Sub");
    WriteNative("Script/Start.TXT", "s");
    WriteNative("Script/" + SjisToUtf8(kHyou) + "A.txt", "h");

    std::shared_ptr<const FolderListing> listing = ListFolder("SCRIPT");
    ASSERT_NE(nullptr, listing);
    EXPECT_EQ(3u, listing->Size());
    EXPECT_TRUE(listing->Contains("start.txt"));
    EXPECT_TRUE(listing->Contains("START.txt"));
    // The two-byte character has to be compared as a unit: taken as a path separator, its second
    // byte 0x5C would split the name. The file was written with a capital A, so this also shows
    // folding after such a character.
    EXPECT_TRUE(listing->Contains((std::string(kHyou) + "a.TXT").c_str()));
    EXPECT_TRUE(listing->Contains("sub")) << "folders are entries too";
    // A name matches whole, extension included, and null is answered like a name that is absent.
    EXPECT_FALSE(listing->Contains("start"));
    EXPECT_FALSE(listing->Contains("."));
    EXPECT_FALSE(listing->Contains(""));
    EXPECT_FALSE(listing->Contains(nullptr));

    std::string found;
    // FindNative hands back the spelling on disk, which a file system that tells case apart needs
    // for opening.
    ASSERT_TRUE(listing->FindNative("start.txt", &found));
    EXPECT_EQ("Start.TXT", found);

    // The game folder itself, and a drive's root.
    std::shared_ptr<const FolderListing> top = ListFolder("");
    ASSERT_NE(nullptr, top);
    EXPECT_TRUE(top->Contains("script"));
    headless::SetDrive('q', kDriveCdrom, "DISC", Native("Script").c_str());
    std::shared_ptr<const FolderListing> drive = ListFolder("q:\\");
    ASSERT_NE(nullptr, drive);
    EXPECT_TRUE(drive->Contains("START.TXT"));
}

TEST_F(FolderListingTest, NoListingForWhatIsNoFolder) {
    WriteNative("file.txt", "f");
    EXPECT_EQ(nullptr, ListFolder("missing"));
    EXPECT_EQ(nullptr, ListFolder("file.txt"));
    // No drive r was set up, so its root leads to no folder.
    EXPECT_EQ(nullptr, ListFolder("r:\\"));
    EXPECT_EQ(nullptr, ListFolder(nullptr));
}

TEST_F(FolderListingTest, AListingStaysAsReadAndANewOneSeesChanges) {
    MakeNativeDir("grp");
    WriteNative("grp/a.bmp", "a");
    std::shared_ptr<const FolderListing> before = ListFolder("grp");
    ASSERT_NE(nullptr, before);

    // The disk changes under the first listing: B.bmp comes and a.bmp goes, yet the checks on it
    // expect the old state.
    WriteNative("grp/B.bmp", "b");
    ASSERT_EQ(0, unlink(Native("grp/a.bmp").c_str()));
    EXPECT_TRUE(before->Contains("a.bmp"));
    EXPECT_FALSE(before->Contains("b.bmp"));

    std::shared_ptr<const FolderListing> after = ListFolder("grp");
    ASSERT_NE(nullptr, after);
    EXPECT_FALSE(after->Contains("a.bmp"));
    EXPECT_TRUE(after->Contains("b.bmp"));
}

TEST_F(FolderListingTest, FileCallsAreCounted) {
    WriteNative("a.txt", "abc");
    // The counter runs on from the setup, so the checks compare against its value here.
    const u64 start = headless::FileCalls();
    FileInfo info;
    ASSERT_TRUE(StatFile("a.txt", &info));
    EXPECT_EQ(start + 1, headless::FileCalls()) << "a path spelt as it exists costs one stat";
    FileReader reader;
    ASSERT_TRUE(reader.Open("a.txt"));
    const u64 afterOpen = headless::FileCalls();
    // Opening costs at least one call more; the exact number is left open.
    EXPECT_GT(afterOpen, start + 1);
    ASSERT_NE(nullptr, ListFolder(""));
    EXPECT_GT(headless::FileCalls(), afterOpen);
    // Selecting the headless backend again sets the counter back to zero.
    host::UseHeadless();
    EXPECT_EQ(0u, headless::FileCalls());
}

TEST_F(FolderListingTest, AFileJustWrittenHasChangedLately) {
    WriteNative("new.pac", "n");
    // A modification time set far back does not make the file settled: the change
    // time moved when it was set.
    const timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    ASSERT_EQ(0, utimensat(AT_FDCWD, Native("new.pac").c_str(), old, 0));
    FileInfo info;
    ASSERT_TRUE(StatFile("new.pac", &info));
    // 1000000000 seconds times 1000000000 nanoseconds is 10^18, which needs the ll suffix and
    // still fits a signed 64-bit value.
    EXPECT_EQ(1000000000ll * 1000000000ll, info.modifiedNs);
    EXPECT_GT(info.changedNs, info.modifiedNs);
    EXPECT_TRUE(info.changedLately);
}

}  // namespace
