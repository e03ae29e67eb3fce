/*
 * Tests the updater's Setup class and its drive query against real files below the headless root,
 * with drives, registry record and write faults simulated. SetupTest prepares the folders and the
 * program path, and its Configure loads a Setup with the product's own lists. CopyOneFileTest adds
 * a source and a destination file on top of that. The table-driven tests reset the simulated
 * drives or the record before each case, because that state lives outside the Setup object and
 * would carry over.
 */
#include "updater/setup.h"

#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/folders.h"
#include "host/sys/headless.h"
#include "tests/support/update_tree.h"
#include "updater/drive_info.h"
#include "updater/file_lists.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

using namespace updater;
using testsupport::ReadNativeFile;
using testsupport::WriteNativeFile;

namespace {

// Holds the headless root and the program's folder. Setup objects are made in the tests, since
// many cases need a fresh one after the drives or the record have been arranged.
class SetupTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The headless backend has to be in place before its root is asked for. The program path
        // is set last, because Setup falls back on that folder when it finds no game disc.
        host::UseHeadless();
        root_ = host::sys::headless::Root();
        programFolder_ = root_ + "/dist";
        testsupport::MakeNativeFolders(programFolder_);
        host::sys::headless::SetProgramPath((programFolder_ + "/update").c_str());
    }
    void Configure(updater::Setup* setup) {
        const char* install[kInstallListCount + 1];
        // The loop runs through kInstallListCount itself so that the empty terminator is copied
        // too. Entry 0 is then replaced by the game executable's name. The array is gone when this
        // method returns, so Setup has to keep its own list.
        for (int i = 0; i <= kInstallListCount; ++i) install[i] = kInstallFileList[i];
        install[0] = kGameExecutable;
        setup->Configure(install, kUpdateFileList, kLabelList, nullptr, nullptr, kBrand, kGameTitle, kGameFolderName,
                         kRequiredMegabytes);
    }
    std::string root_, programFolder_;
};

TEST_F(SetupTest, ListsAreDeepCopiesWithTerminator) {
    updater::Setup setup;
    Configure(&setup);
    // The count leaves out the terminator: 90 names sit at 0 to 89 and the empty one at 90. The
    // indexes checked below are the places where one group of names gives way to the next, so a
    // lost or doubled entry shifts at least one of them.
    ASSERT_EQ(90, setup.InstallCount());
    EXPECT_STREQ("orvanto", setup.InstallList()[0]);
    EXPECT_STREQ("Setting.exe", setup.InstallList()[16]);
    EXPECT_STREQ("movie/C01_m001.mpg", setup.InstallList()[17]);
    EXPECT_STREQ("movie/C05_m009.mpg", setup.InstallList()[61]);
    EXPECT_STREQ("movie/C01_m101.mpg", setup.InstallList()[62]);
    EXPECT_STREQ("movie/C04_m107.mpg", setup.InstallList()[89]);
    EXPECT_STREQ("", setup.InstallList()[90]);
    ASSERT_EQ(10, setup.UpdateCount());
    EXPECT_STREQ("srp_6.pac", setup.UpdateList()[9]);
    EXPECT_STREQ("", setup.UpdateList()[10]);
    EXPECT_EQ(1, setup.LabelCount());
}

TEST_F(SetupTest, LongNamesAreCutWithoutSplittingACharacter) {
    updater::Setup setup;
    // 30 bytes, then a two-byte character that no longer fits in 31.
    std::string longName = std::string(30, 'a') + "\x83\x41" + "b";
    // The empty string ends the list, so two names are counted. In the first, byte 31 would be the
    // lead byte 0x83 with its second byte cut off; the copy must stop at 30 bytes instead.
    const char* names[] = {longName.c_str(), "short", ""};
    i32 count = 0;
    SetupName* list = setup.CopyNameList(nullptr, names, &count);
    ASSERT_NE(nullptr, list);
    EXPECT_EQ(2, count);
    EXPECT_EQ(std::string(30, 'a'), list[0]);
    EXPECT_STREQ("short", list[1]);
    EXPECT_STREQ("", list[2]);
    // CopyNameList hands its result to the caller, who gives it back through FreeNameList.
    setup.FreeNameList(list);
}

TEST_F(SetupTest, WithoutAGameDiscTheSourceIsBesideTheProgram) {
    updater::Setup setup;
    Configure(&setup);
    // Configure has already looked for the source, and the result carries the game folder's name.
    // A direct LocateSource call, as in the next test, gives the bare drive or program folder.
    EXPECT_EQ(programFolder_ + "/ORVANTO", setup.SourceFolder());
    EXPECT_EQ(0u, setup.Installed());
}

TEST_F(SetupTest, GameDiscIsFoundByItsLabelAndExecutable) {
    // Three places that differ in one respect each: cd1 has the folder and the executable, cd2
    // only the folder, and hd has both but is offered as a fixed disk. A rejected case can then be
    // put down to a single cause.
    std::string discWithGame = root_ + "/cd1", discWithout = root_ + "/cd2", disk = root_ + "/hd";
    WriteNativeFile(discWithGame + "/ORVANTO/orvanto", "exe");
    WriteNativeFile(disk + "/ORVANTO/orvanto", "exe");
    testsupport::MakeNativeFolders(discWithout + "/ORVANTO");
    using host::sys::kDriveCdrom;
    using host::sys::kDriveFixed;
    struct Drive {
        char letter;
        u32 kind;
        const char* label;
        std::string folder;
    };
    // The wanted folder is either the drive letter with its colon or, when no drive qualifies, the
    // program's folder. In the second case the search has to go on past d:, whose label matches,
    // to reach f:.
    struct Case {
        const char* what;
        std::vector<Drive> drives;
        std::string want;
    } cases[] = {
        {"matching disc", {{'e', kDriveCdrom, "ORVANTO", discWithGame}}, "e:"},
        {"first disc lacks the game",
         {{'d', kDriveCdrom, "ORVANTO", discWithout}, {'f', kDriveCdrom, "ORVANTO", discWithGame}},
         "f:"},
        {"label differs in case", {{'d', kDriveCdrom, "Orvanto", discWithGame}}, programFolder_},
        {"not a CD-ROM", {{'d', kDriveFixed, "ORVANTO", disk}}, programFolder_},
        {"disc without the game", {{'d', kDriveCdrom, "ORVANTO", discWithout}}, programFolder_},
    };
    for (const Case& c : cases) {
        host::sys::headless::ClearDrives();
        for (const Drive& d : c.drives) host::sys::headless::SetDrive(d.letter, d.kind, d.label, d.folder.c_str());
        updater::Setup setup;
        Configure(&setup);
        // The result is 1 even when no disc matches, because falling back on the program's folder
        // counts as a source.
        EXPECT_EQ(1, setup.LocateSource(kGameFolderName, kGameExecutable));
        EXPECT_EQ(c.want, setup.SourceFolder()) << c.what;
    }
}

TEST_F(SetupTest, RecordNeedsAllValuesAndAnExistingAbsoluteFolder) {
    std::string game = root_ + "/game";
    testsupport::MakeNativeFolders(game);
    WriteNativeFile(root_ + "/plain_file", "x");
    // In the texts, @ stands for an existing game folder, # for a plain file and $ for a name of
    // 300 characters; the loop below fills them in. Each faulty text departs from the complete one
    // in a single value.
    struct Case {
        const char* what;
        const char* text;  // null: no record at all
        u32 installed;
    } cases[] = {
        {"complete", "Dir=sz:@\nCD=sz:/media/cd\nInstType=dword:3\n", 1},
        {"no record", nullptr, 0},
        {"no InstType", "Dir=sz:@\nCD=sz:/media/cd\n", 0},
        {"InstType as text", "Dir=sz:@\nCD=sz:/media/cd\nInstType=sz:3\n", 0},
        {"no Dir", "CD=sz:/media/cd\nInstType=dword:3\n", 0},
        {"no CD", "Dir=sz:@\nInstType=dword:3\n", 0},
        {"empty Dir", "Dir=sz:\nCD=sz:/media/cd\nInstType=dword:3\n", 0},
        {"relative Dir", "Dir=sz:game\nCD=sz:/media/cd\nInstType=dword:3\n", 0},
        {"Dir missing", "Dir=sz:@/gone\nCD=sz:/media/cd\nInstType=dword:3\n", 0},
        {"Dir is a file", "Dir=sz:#\nCD=sz:/media/cd\nInstType=dword:3\n", 0},
        {"Dir too long", "Dir=sz:/$\nCD=sz:/media/cd\nInstType=dword:3\n", 0},
    };
    for (const Case& c : cases) {
        // The record file outlasts a case, so it is deleted before each one. Otherwise "no record"
        // would still find the complete record written just before it.
        std::string record = c.text ? c.text : "";
        for (size_t at; (at = record.find('@')) != std::string::npos;) record.replace(at, 1, game);
        for (size_t at; (at = record.find('#')) != std::string::npos;) record.replace(at, 1, root_ + "/plain_file");
        for (size_t at; (at = record.find('$')) != std::string::npos;) record.replace(at, 1, std::string(300, 'd'));
        ::unlink((host::sys::headless::RegistryRoot() + "/SOFTWARE/HALVERN/Orvanto.txt").c_str());
        if (c.text) testsupport::WriteSetupRecord(record);

        updater::Setup setup;
        Configure(&setup);
        EXPECT_EQ(c.installed, setup.Installed()) << c.what;
        // The key must be closed after a failed read as well as after a good one.
        EXPECT_FALSE(setup.KeyOpen()) << c.what;
        if (c.installed) {
            EXPECT_EQ(game, setup.InstallFolder());
            EXPECT_EQ(3u, setup.InstallType());
            // With a valid record the source comes from its CD value, not from a disc search or
            // the program's folder. The test never creates /media/cd, so the value is taken
            // without the folder having to exist.
            EXPECT_STREQ("/media/cd", setup.SourceFolder());
        }
        setup.CloseKey();  // again, after ReadRecord closed it
    }
}

// Copies between two files directly below the root, and can tell whether a copy left a temporary
// file behind.
class CopyOneFileTest : public SetupTest {
protected:
    void SetUp() override {
        // The base part goes first, because root_ is empty until it has run.
        SetupTest::SetUp();
        source_ = root_ + "/src.bin";
        destination_ = root_ + "/dst.bin";
    }
    int Copy() { return setup_.CopyOneFile(destination_.c_str(), source_.c_str(), "dst.bin"); }
    bool TempLeft() {
        // Looks for any name that starts with "dst.bin.tmp", since the rest of the temporary name
        // may vary. Only the destination's own folder is searched.
        for (const auto& e : std::filesystem::directory_iterator(root_))
            if (e.path().filename().string().rfind("dst.bin.tmp", 0) == 0) return true;
        return false;
    }
    updater::Setup setup_;
    std::string source_, destination_;
};

// Bytes that do not repeat from one 64 KB block to the next. The first term alone has a period of
// 256, which would make every block alike; i / 977 shifts it, so byte 0 is 0 and byte 65536 is 67.
// A block copied twice or out of order then shows.
std::string Pattern(size_t size) {
    std::string bytes(size, '\0');
    for (size_t i = 0; i < size; ++i) bytes[i] = char((i * 131 + i / 977) & 0xFF);
    return bytes;
}

TEST_F(CopyOneFileTest, CopiesEveryByteOverALargerOldFile) {
    // The sizes cover an empty file, both sides of 65536, and several blocks. The old file is
    // larger than all of them, so leftover bytes would show as a tail of 'o'.
    for (size_t size : {size_t(0), size_t(1), size_t(65535), size_t(65536), size_t(65537), size_t(200 * 1024)}) {
        WriteNativeFile(destination_, std::string(300 * 1024, 'o'));
        WriteNativeFile(source_, Pattern(size));
        EXPECT_EQ(1, Copy()) << size;
        EXPECT_EQ(Pattern(size), ReadNativeFile(destination_)) << size;
        EXPECT_FALSE(TempLeft()) << size;
    }
}

TEST_F(CopyOneFileTest, ReplacesReadOnlyFileAndKeepsTheSourceMode) {
    WriteNativeFile(destination_, "old");
    ASSERT_EQ(0, ::chmod(destination_.c_str(), 0444));
    WriteNativeFile(source_, "new program");
    ASSERT_EQ(0, ::chmod(source_.c_str(), 0555));
    ASSERT_EQ(1, Copy());
    EXPECT_EQ("new program", ReadNativeFile(destination_));
    struct stat st;
    ASSERT_EQ(0, ::stat(destination_.c_str(), &st));
    // The source's 0555 with the owner's write bit (0200) added makes 0755. The old file's 0444
    // must not carry over, or the next update would meet a read-only file again.
    EXPECT_EQ(0755u, st.st_mode & 0777) << "executable, and no longer read-only";
}

TEST_F(CopyOneFileTest, FailuresLeaveTheOldFileIntact) {
    WriteNativeFile(source_, "new");
    WriteNativeFile(destination_, "old");

    using host::sys::headless::WriteStep;
    // Each step of the replacing write fails in turn, up to the final rename. At all of them the
    // old content must survive and the temporary file must be gone.
    for (WriteStep step : {WriteStep::Create, WriteStep::Write, WriteStep::Sync, WriteStep::Rename}) {
        host::sys::headless::FailAtomicWrite("dst.bin", step);
        EXPECT_EQ(0, Copy()) << int(step);
        EXPECT_EQ("old", ReadNativeFile(destination_)) << int(step);
        EXPECT_FALSE(TempLeft()) << int(step);
    }
    // The simulated fault stays set until cleared, and would make the later copies fail for the
    // wrong reason.
    host::sys::headless::FailAtomicWrite("", WriteStep::None);

    host::sys::headless::FailOpenMatching("src.bin");
    EXPECT_EQ(0, Copy()) << "source does not open";
    host::sys::headless::FailOpenMatching("");
    EXPECT_EQ("old", ReadNativeFile(destination_));

    ::unlink(source_.c_str());
    EXPECT_EQ(0, Copy()) << "source missing";
    EXPECT_EQ("old", ReadNativeFile(destination_));

    // The source is restored so that the destination is the only thing wrong. The folder is given
    // content so the check below can tell that it was neither removed nor replaced.
    WriteNativeFile(source_, "new");
    ::unlink(destination_.c_str());
    testsupport::MakeNativeFolders(destination_ + "/inside");
    EXPECT_EQ(0, Copy()) << "destination is a folder";
    EXPECT_TRUE(host::sys::DirectoryExists((destination_ + "/inside").c_str()));
    EXPECT_FALSE(TempLeft());
}

TEST_F(SetupTest, FileSizesUseAllSixtyFourBits) {
    std::string big = root_ + "/big.pac";
    WriteNativeFile(big, "");
    // This is 4718592003 bytes, above the 32-bit limit of 4294967296. Cut to 32 bits it would read
    // 423624707, so a lost upper half cannot pass.
    const u64 size = 4500ull * 1024 * 1024 + 3;  // sparse: takes no room
    ASSERT_EQ(0, ::truncate(big.c_str(), off_t(size)));
    updater::Setup setup;
    EXPECT_EQ(size, setup.QueryFileSize(big.c_str()));
    // A missing file reports 0, the same as an empty one, so the size alone cannot tell them
    // apart.
    EXPECT_EQ(0u, setup.QueryFileSize((root_ + "/missing").c_str()));
}

// Pairs each host drive kind with the number the tool reports for it; an unknown kind becomes
// kDriveKindOther.
TEST_F(SetupTest, DriveInfoUsesTheToolsOwnNumbering) {
    struct Case {
        u32 hostKind;
        int want;
    } cases[] = {
        {host::sys::kDriveFixed, kDriveKindFixed},         {host::sys::kDriveCdrom, kDriveKindCdrom},
        {host::sys::kDriveRemovable, kDriveKindRemovable}, {host::sys::kDriveRamDisk, kDriveKindRamDisk},
        {host::sys::kDriveRemote, kDriveKindRemote},       {host::sys::kDriveUnknown, kDriveKindOther},
    };
    for (const Case& c : cases) {
        host::sys::headless::ClearDrives();
        host::sys::headless::SetDrive('q', c.hostKind, "DISC_LABEL", root_.c_str());
        // The buffer starts with old text to prove that the call writes it. For a drive that does
        // not exist, further down, the label has to come back empty rather than unchanged.
        char label[32] = "stale";
        EXPECT_EQ(c.want, QueryDriveInfo("q:\\", label, sizeof label)) << c.hostKind;
        EXPECT_STREQ("DISC_LABEL", label);
    }
    host::sys::headless::ClearDrives();
    char label[32] = "stale";
    EXPECT_EQ(kDriveKindOther, QueryDriveInfo("r:\\", label, sizeof label));
    EXPECT_STREQ("", label);
}

}  // namespace
