/*
 * Checks how drives and special folders are found: parsing of a mount table into lettered drives,
 * decoding of volume labels, the simulated drives and folders of the headless backend, and the XDG
 * rules for user folders. The parsing tests are fed literal text, so they do not depend on the
 * machine's own mounts. The SysFoldersTest cases start from a fresh headless state, in which no
 * drive is set until a test adds one. The last test changes the process environment to steer the
 * lookup.
 */
#include "host/sys/backend.h"
#include "host/sys/detail/drive_table.h"
#include "host/sys/detail/xdg.h"
#include "host/sys/file.h"
#include "host/sys/folders.h"
#include "host/sys/headless.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

using namespace host::sys;

namespace {

TEST(SysDriveTableTest, LettersFollowTheMountTable) {
    // Letters are given in table order, starting with c for the root. The kernel's own mounts, the
    // tmpfs on /dev and /run, the squashfs image and the line with too few fields get none, while
    // the tmpfs on /scratch is kept as a RAM disk, so the type alone does not decide. In the
    // disc's folder, \040 is the octal escape for a space.
    const char* table =
        "overlay / overlay rw,relatime 0 0\n"
        "proc /proc proc rw 0 0\n"
        "tmpfs /dev tmpfs rw 0 0\n"
        "devpts /dev/pts devpts rw 0 0\n"
        "sysfs /sys sysfs ro 0 0\n"
        "cgroup2 /sys/fs/cgroup cgroup2 ro 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/sda2 /home ext4 rw 0 0\n"
        "/dev/sr0 /media/user/GAME\\040DISC iso9660 ro 0 0\n"
        "/dev/sdb1 /run/media/user/STICK vfat rw 0 0\n"
        "/dev/sdc1 /mnt/fat vfat rw 0 0\n"
        "server:/export /net/share nfs4 rw 0 0\n"
        "//host/share /mnt/smb cifs rw 0 0\n"
        "tmpfs /scratch tmpfs rw 0 0\n"
        "/dev/loop3 /snap/core/1 squashfs ro 0 0\n"
        "/dev/sr1 /mnt/dvd udf ro 0 0\n"
        "short line\n"
        "/dev/sda3 /home ext4 rw 0 0";
    DriveEntry d[kMaxDrives];
    int n = ParseMountTable(table, d, kMaxDrives);
    struct Want {
        char letter;
        const char* folder;
        u32 kind;
    } want[] = {
        {'c', "/", kDriveFixed},
        {'d', "/home", kDriveFixed},
        {'e', "/media/user/GAME DISC", kDriveCdrom},
        {'f', "/run/media/user/STICK", kDriveRemovable},
        {'g', "/mnt/fat", kDriveFixed},
        {'h', "/net/share", kDriveRemote},
        {'i', "/mnt/smb", kDriveRemote},
        {'j', "/scratch", kDriveRamDisk},
        {'k', "/mnt/dvd", kDriveCdrom},
    };
    // The count is asserted first, since the loop below indexes want by n.
    ASSERT_EQ(static_cast<int>(std::size(want)), n);
    for (int i = 0; i < n; ++i) {
        EXPECT_EQ(want[i].letter, d[i].letter) << i;
        EXPECT_EQ(want[i].folder, d[i].folder) << i;
        EXPECT_EQ(want[i].kind, d[i].kind) << d[i].folder;
    }
    EXPECT_EQ("/dev/sr0", d[2].device);
    EXPECT_EQ("/dev/sda3", d[1].device);  // the later mount over the same folder
}

TEST(SysDriveTableTest, RootIsAlwaysCAndTheTableIsBounded) {
    DriveEntry d[kMaxDrives];
    // With no mounts at all the root is still reported.
    ASSERT_EQ(1, ParseMountTable("", d, kMaxDrives));
    EXPECT_EQ('c', d[0].letter);
    EXPECT_EQ("/", d[0].folder);

    std::string many;
    // The root takes c, so of these 40 mounts only the first 23 get a letter, d to z; the rest are
    // dropped without writing past the array.
    for (int i = 0; i < 40; ++i) many += "/dev/x" + std::to_string(i) + " /m" + std::to_string(i) + " ext4 rw 0 0\n";
    EXPECT_EQ(kMaxDrives, ParseMountTable(many.c_str(), d, kMaxDrives));
    EXPECT_EQ('z', d[kMaxDrives - 1].letter);
    // The limit passed in counts, not only the alphabet: three entries are filled and the parser
    // stops.
    DriveEntry few[3];
    EXPECT_EQ(3, ParseMountTable(many.c_str(), few, 3));
}

TEST(SysDriveTableTest, LabelNamesAreUnescaped) {
    // \x20 is the hexadecimal escape for a space. An escape with other digits, or one cut off at
    // the end, stays as it was written.
    EXPECT_EQ("GAME DISC", DecodeLabelName("GAME\\x20DISC"));
    EXPECT_EQ("a\\xZZ", DecodeLabelName("a\\xZZ"));
    EXPECT_EQ("end\\x2", DecodeLabelName("end\\x2"));
}

class SysFoldersTest : public ::testing::Test {
protected:
    void SetUp() override { host::UseHeadless(); }
};

TEST_F(SysFoldersTest, HeadlessDrives) {
    EXPECT_EQ(kDriveNoRoot, GetDriveKind("c:\\"));  // empty after UseHeadless
    // The relative path lands under the headless root, which is why the drive is then pointed at
    // Root() plus /cd.
    ASSERT_TRUE(MakeDirectory("cd"));
    std::string cd = std::string(headless::Root()) + "/cd";
    // Set with a capital letter and asked for in both cases below. The label is Shift-JIS, six
    // bytes long.
    headless::SetDrive('E', kDriveCdrom, "\x83\x51\x81\x5b\x83\x80", cd.c_str());
    EXPECT_EQ(kDriveCdrom, GetDriveKind("e:\\"));
    EXPECT_EQ(kDriveCdrom, GetDriveKind("E:"));
    // Only a drive's root names a drive; a path below it does not.
    EXPECT_EQ(kDriveNoRoot, GetDriveKind("e:\\x"));
    EXPECT_EQ(kDriveNoRoot, GetDriveKind(nullptr));
    EXPECT_STREQ(cd.c_str(), DriveFolder('e'));
    char label[256];
    ASSERT_TRUE(GetVolumeLabel("e:\\", label, sizeof label));
    EXPECT_STREQ("\x83\x51\x81\x5b\x83\x80", label);
    // The label needs 6 bytes and a terminator, so 4 are too few and the call fails instead of
    // cutting a character in half.
    char small[4];
    EXPECT_FALSE(GetVolumeLabel("e:\\", small, sizeof small));
    EXPECT_FALSE(GetVolumeLabel("f:\\", label, sizeof label));
    headless::ClearDrives();
    EXPECT_EQ(kDriveNoRoot, GetDriveKind("e:\\"));
    EXPECT_STREQ("", DriveFolder('e'));
}

TEST_F(SysFoldersTest, SpecialFoldersStayUnderTheHeadlessRoot) {
    char buf[4096];
    std::string root = headless::Root();
    ASSERT_TRUE(GetSpecialFolder(kFolderAppData, buf, sizeof buf));
    EXPECT_EQ(root + "/AppData", buf);
    EXPECT_TRUE(DirectoryExists(buf));  // exists as the original ones do
    ASSERT_TRUE(GetSpecialFolder(kFolderPersonal, buf, sizeof buf));
    EXPECT_EQ(root + "/Documents", buf);
    // A folder number that is not known fails.
    EXPECT_FALSE(GetSpecialFolder(0x7F, buf, sizeof buf));

    // The trailing slash is dropped, so callers can append "/name" to what they get.
    headless::SetSpecialFolder(kFolderCommonAppData, (root + "/common/").c_str());
    ASSERT_TRUE(GetSpecialFolder(kFolderCommonAppData, buf, sizeof buf));
    EXPECT_EQ(root + "/common", buf);
    // "/AppData" alone is 8 characters and needs a ninth byte for the terminator, so this fails
    // whatever the root is.
    char tiny[8];
    EXPECT_FALSE(GetSpecialFolder(kFolderAppData, tiny, sizeof tiny));
}

TEST_F(SysFoldersTest, FreeSpaceAndVersion) {
    u64 bytes = 0;
    // The simulated figure makes the answer independent of the disk the test runs on.
    headless::SetFreeDiskSpace(12345);
    ASSERT_TRUE(GetFreeDiskSpace(".", &bytes));
    EXPECT_EQ(12345u, bytes);
    EXPECT_FALSE(GetFreeDiskSpace(nullptr, &bytes));
    OsVersion v = GetOsVersion();
    EXPECT_GE(v.major, 6u);
    EXPECT_EQ(2u, v.platformId);
}

TEST(SysXdgTest, UserDirsFile) {
    // Covers a comment line, leading spaces, $HOME inside quotes, a trailing slash that is
    // dropped, and a CR before the line feed.
    const char* text =
        "# written by xdg-user-dirs-update\n"
        "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
        "  XDG_DOCUMENTS_DIR=\"$HOME/\xe6\x96\x87\xe6\x9b\xb8/\"\r\n";
    EXPECT_EQ("/home/u/\xe6\x96\x87\xe6\x9b\xb8", XdgUserDir(text, "XDG_DOCUMENTS_DIR", "/home/u"));
    EXPECT_EQ("", XdgUserDir(text, "XDG_MUSIC_DIR", "/home/u"));
    // A value that is neither absolute nor under $HOME is refused, with an empty string as the
    // answer.
    EXPECT_EQ("", XdgUserDir("XDG_DOCUMENTS_DIR=\"docs\"\n", "XDG_DOCUMENTS_DIR", "/home/u"));
    // Quotes are optional, and the last line needs no line feed.
    EXPECT_EQ("/abs", XdgUserDir("XDG_DOCUMENTS_DIR=/abs", "XDG_DOCUMENTS_DIR", "/h"));
    EXPECT_EQ("/home/u", XdgUserDir("XDG_DOCUMENTS_DIR=\"$HOME\"", "XDG_DOCUMENTS_DIR", "/home/u"));
}

TEST(SysXdgTest, EnvironmentMapping) {
    setenv("XDG_DATA_HOME", "/xdg/data", 1);
    setenv("XDG_DOCUMENTS_DIR", "/xdg/docs", 1);
    EXPECT_EQ("/xdg/data", XdgSpecialFolder(kFolderAppData));
    // Both application data folders map to the same XDG folder.
    EXPECT_EQ("/xdg/data", XdgSpecialFolder(kFolderCommonAppData));
    EXPECT_EQ("/xdg/docs", XdgSpecialFolder(kFolderPersonal));
    setenv("XDG_DATA_HOME", "relative", 1);  // ignored
    setenv("HOME", "/home/tester", 1);
    // A relative XDG_DATA_HOME does not count, so the default below $HOME is used.
    EXPECT_EQ("/home/tester/.local/share", XdgSpecialFolder(kFolderAppData));
    EXPECT_EQ("", XdgSpecialFolder(0x7F));
    // The environment is shared by the whole process, so these two are taken out again for tests
    // that run after this one.
    unsetenv("XDG_DATA_HOME");
    unsetenv("XDG_DOCUMENTS_DIR");
}

}  // namespace
