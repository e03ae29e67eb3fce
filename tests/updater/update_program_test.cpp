/*
 * Runs the whole update tool against a headless host, with real files in a folder tree, scripted
 * box answers and recorded boxes. The fixture sets up a program folder with ORVANTO beside the
 * tool and a setup record naming the game folder. A test then puts source files in place, calls
 * Run with the answers in the order the boxes come, and compares the exit status, the installed
 * files and the box texts. Boxes keep counting until UseHeadless starts afresh, so the loops over
 * cases call it and rebuild the paths each time.
 */
#include "updater/update_program.h"

#include "host/sys/backend.h"
#include "host/sys/file.h"
#include "host/sys/headless.h"
#include "host/sys/instance.h"
#include "host/sys/sjis.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"
#include "tests/support/update_tree.h"
#include "updater/file_lists.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>
#include <utility>
#include <vector>

using namespace updater;
using host::window::IDCANCEL;
using host::window::IDOK;
using testsupport::ReadNativeFile;
using testsupport::WriteNativeFile;

namespace {

// The expected texts are written out as Shift-JIS bytes because the boxes receive Shift-JIS and
// the comparison is byte for byte. The strings in setup.cpp have internal linkage, so a change of
// wording there has to be repeated here.
const char kDoneText[] =
    "\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67\x82\xaa\x8a\xae\x97\xb9\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42";
const char kDoneCaption[] = "\x8f\x49\x97\xb9";
const char kConfirmCaption[] = "\x8a\x6d\x94\x46";
const char kErrorCaption[] = "\x83\x47\x83\x89\x81\x5b";
const char kQuestion[] =
    "Orvanto\x81\x40\x82\xf0\n\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67\x82\xb5\x82\xdc\x82\xb7\x82\xa9\x81\x48";
// "インストールがされてませんでした。" starts the not-installed warning.
const char kNotInstalledStart[] =
    "\x83\x43\x83\x93\x83\x58\x83\x67\x81\x5b\x83\x8b\x82\xaa\x82\xb3\x82\xea\x82\xc4\x82\xdc\x82\xb9\x82\xf1\x82"
    "\xc5\x82\xb5\x82\xbd\x81\x42\n";
// "1 個のファイルをアップデートできませんでした。"
const char kOneFailedText[] =
    "1 \x8c\xc2\x82\xcc\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67"
    "\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42";

// "アップデートするファイルが見つかりませんでした。\n探したフォルダ：" before the folder.
const char kNothingFoundStart[] =
    "\x83\x41\x83\x62\x83\x76\x83\x66\x81\x5b\x83\x67\x82\xb7\x82\xe9\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa"
    "\x8c\xa9\x82\xc2\x82\xa9\x82\xe8\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\n"
    "\x92\x54\x82\xb5\x82\xbd\x83\x74\x83\x48\x83\x8b\x83\x5f\x81\x46";

class UpdateProgramTest : public ::testing::Test {
protected:
    // The program path ends in dist/update, so the tool's own folder comes out as dist and its
    // files are looked for in dist/ORVANTO, which is source_. The setup record names game_, and
    // that folder has to exist because a record pointing at a missing folder is refused.
    void SetUp() override {
        host::UseHeadless();
        root_ = host::sys::headless::Root();
        source_ = root_ + "/dist/ORVANTO";
        game_ = root_ + "/game";
        testsupport::MakeNativeFolders(source_);
        testsupport::MakeNativeFolders(game_);
        host::sys::headless::SetProgramPath((root_ + "/dist/update").c_str());
        testsupport::WriteSetupRecord(testsupport::SetupRecordText(game_));
    }
    // Answers are used in queue order. The check for an empty queue catches a box that never came,
    // and a fresh Setup makes each run read the setup record again.
    int Run(std::initializer_list<int> answers) {
        for (int a : answers) host::window::headless::QueueAnswer(a);
        updater::Setup setup;
        int code = UpdateMain(&setup);
        EXPECT_EQ(0, host::window::headless::QueuedAnswers());
        return code;
    }
    void PutSource(const std::string& name, const std::string& bytes) { WriteNativeFile(source_ + "/" + name, bytes); }
    // Every file below the install folder, by its name there.
    std::set<std::string> InstalledFiles() {
        std::set<std::string> names;
        // Throws when game_ does not exist, so each case has to create that folder first, even
        // when nothing should arrive in it. Folders themselves are left out of the result, so an
        // empty movie folder would not show.
        for (const auto& e : std::filesystem::recursive_directory_iterator(game_)) {
            if (e.is_regular_file()) names.insert(std::filesystem::relative(e.path(), game_).string());
        }
        return names;
    }
    static std::string BoxText(int i) { return host::window::headless::Box(i).text; }
    static std::string BoxCaption(int i) { return host::window::headless::Box(i).caption; }

    std::string root_, source_, game_;
};

TEST_F(UpdateProgramTest, PatchArchivesAloneAreCopied) {
    std::set<std::string> want;
    for (int i = 0; i < kUpdateListCount; ++i) {
        PutSource(kUpdateFileList[i], std::string("patch ") + kUpdateFileList[i]);
        want.insert(kUpdateFileList[i]);
    }
    PutSource("unlisted.pac", "not ours");

    EXPECT_EQ(0, Run({kDialogUpdateButton, IDOK}));
    EXPECT_EQ(want, InstalledFiles());
    EXPECT_EQ("patch srp_6.pac", ReadNativeFile(game_ + "/srp_6.pac"));

    ASSERT_EQ(2, host::window::headless::BoxCount());
    EXPECT_EQ(kQuestion, BoxText(0));
    EXPECT_EQ("Orvanto Updata", BoxCaption(0));
    EXPECT_EQ(kDoneText, BoxText(1));
    EXPECT_EQ(kDoneCaption, BoxCaption(1));
    // The mask 0xF0 keeps only the icon bits of the style, so the button flags do not take part in
    // the comparison.
    EXPECT_EQ(host::window::MB_ICONWARNING, host::window::headless::Box(1).style & 0xF0);
}

TEST_F(UpdateProgramTest, InstallFolderWithoutMovieFolderReceivesEverything) {
    std::set<std::string> want;
    // Starts at 1 because entry 0 is the placeholder "ExecuteProgram", not the name of a file to
    // copy; the executable that takes its place is put there separately as "orvanto".
    for (int i = 1; i < kInstallListCount; ++i) {
        PutSource(kInstallFileList[i], kInstallFileList[i]);
        want.insert(kInstallFileList[i]);
    }
    for (int i = 0; i < kUpdateListCount; ++i) {
        PutSource(kUpdateFileList[i], kUpdateFileList[i]);
        want.insert(kUpdateFileList[i]);
    }
    PutSource("orvanto", "game program");
    // The copy takes its permission bits from the source, (0755 & 0777) | 0600 = 0755, so the
    // execute bit has to be set here to be found on the installed file.
    ASSERT_EQ(0, ::chmod((source_ + "/orvanto").c_str(), 0755));
    want.insert("orvanto");

    EXPECT_EQ(0, Run({kDialogUpdateButton, IDOK}));
    EXPECT_EQ(want, InstalledFiles());
    EXPECT_EQ("movie/C04_m107.mpg", ReadNativeFile(game_ + "/movie/C04_m107.mpg"));
    EXPECT_EQ(0, ::access((game_ + "/orvanto").c_str(), X_OK)) << "the game stays executable";
    EXPECT_EQ(kDoneText, BoxText(1));
}

TEST_F(UpdateProgramTest, CancelChangesNothing) {
    PutSource("grd_2.pac", "new");
    WriteNativeFile(game_ + "/grd_2.pac", "old");
    EXPECT_EQ(0, Run({IDCANCEL}));
    EXPECT_EQ("old", ReadNativeFile(game_ + "/grd_2.pac"));
    EXPECT_EQ(std::set<std::string>{"grd_2.pac"}, InstalledFiles());
    EXPECT_EQ(1, host::window::headless::BoxCount()) << "nothing shown after the question";
}

TEST_F(UpdateProgramTest, GameNotInstalledIsWarnedAndNothingCopied) {
    // Each record makes ReadRecord return 0. Without InstType the third value cannot be read, an
    // empty Dir is neither rooted nor a drive path, and "game" begins with a letter but has no
    // colon after it.
    struct Case {
        const char* what;
        std::string record;  // empty: no record file
    } cases[] = {
        {"no record", ""},
        {"no InstType", "Dir=sz:" + game_ + "\nCD=sz:/media/cdrom\n"},
        {"empty Dir", "Dir=sz:\nCD=sz:/media/cdrom\nInstType=dword:1\n"},
        {"relative Dir", "Dir=sz:game\nCD=sz:/media/cdrom\nInstType=dword:1\n"},
    };
    for (const Case& c : cases) {
        host::UseHeadless();
        root_ = host::sys::headless::Root();
        source_ = root_ + "/dist/ORVANTO";
        game_ = root_ + "/game";
        testsupport::MakeNativeFolders(game_);
        host::sys::headless::SetProgramPath((root_ + "/dist/update").c_str());
        if (!c.record.empty()) testsupport::WriteSetupRecord(c.record);
        PutSource("grd_2.pac", "new");

        // Update is refused with a warning, the question comes back, then Cancel.
        EXPECT_EQ(0, Run({kDialogUpdateButton, IDOK, IDCANCEL})) << c.what;
        ASSERT_EQ(3, host::window::headless::BoxCount()) << c.what;
        EXPECT_EQ(0u, BoxText(1).rfind(kNotInstalledStart, 0)) << c.what;
        EXPECT_EQ(kConfirmCaption, BoxCaption(1)) << c.what;
        EXPECT_EQ(host::window::MB_ICONWARNING, host::window::headless::Box(1).style & 0xF0) << c.what;
        EXPECT_EQ(kQuestion, BoxText(2)) << c.what;
        EXPECT_TRUE(InstalledFiles().empty()) << c.what;
    }
}

TEST_F(UpdateProgramTest, ReadOnlyDestinationIsReplacedAndTimesAreCopied) {
    PutSource("mus_2.pac", "new music");
    std::string source = source_ + "/mus_2.pac";
    // The two times differ in both seconds and nanoseconds, so swapped fields or a lost fraction
    // would fail the checks below.
    const timespec times[2] = {{1100000000, 250}, {1000000000, 123456789}};  // access, modification
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, source.c_str(), times, 0));
    WriteNativeFile(game_ + "/mus_2.pac", "old music");
    // Mode 0444 on the old file must not stop the replacement and must not survive it: the new
    // file gets its bits from the source, plus read and write for the owner.
    ASSERT_EQ(0, ::chmod((game_ + "/mus_2.pac").c_str(), 0444));

    EXPECT_EQ(0, Run({kDialogUpdateButton, IDOK}));
    struct stat st;  // before reading it moves the access time
    ASSERT_EQ(0, ::stat((game_ + "/mus_2.pac").c_str(), &st));
    EXPECT_EQ("new music", ReadNativeFile(game_ + "/mus_2.pac"));
    EXPECT_NE(0u, st.st_mode & S_IWUSR);
    EXPECT_EQ(1000000000, st.st_mtim.tv_sec);
    EXPECT_EQ(123456789, st.st_mtim.tv_nsec);
    EXPECT_EQ(1100000000, st.st_atim.tv_sec);
    EXPECT_EQ(250, st.st_atim.tv_nsec);
}

TEST_F(UpdateProgramTest, FailedCopyKeepsTheOldFileAndIsReported) {
    PutSource("srp_5.pac", "new 5");
    PutSource("srp_6.pac", "new 6");
    WriteNativeFile(game_ + "/srp_6.pac", "old 6");
    const timespec old[2] = {{900000000, 0}, {900000000, 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, (game_ + "/srp_6.pac").c_str(), old, 0));
    // Makes the write step fail for this one file, so CopyOneFile never reaches Commit and the old
    // content stays.
    host::sys::headless::FailAtomicWrite("srp_6.pac", host::sys::headless::WriteStep::Write);

    EXPECT_EQ(kUpdateFailedStatus, Run({kDialogUpdateButton, IDOK}));
    EXPECT_EQ("new 5", ReadNativeFile(game_ + "/srp_5.pac")) << "the other files still go in";
    EXPECT_EQ("old 6", ReadNativeFile(game_ + "/srp_6.pac"));
    struct stat st;
    ASSERT_EQ(0, ::stat((game_ + "/srp_6.pac").c_str(), &st));
    EXPECT_EQ(900000000, st.st_mtim.tv_sec) << "no times stamped on a file that was not replaced";

    ASSERT_EQ(2, host::window::headless::BoxCount());
    EXPECT_EQ(kOneFailedText, BoxText(1));
    EXPECT_EQ(kErrorCaption, BoxCaption(1));
    EXPECT_EQ(host::window::MB_ICONERROR, host::window::headless::Box(1).style & 0xF0);
}

TEST_F(UpdateProgramTest, NothingToUpdateBesideTheProgramIsSaidAndFails) {
    struct Case {
        const char* what;
        bool sourceFolder;
        const char* unlisted;  // a file there that is on neither list, or null
    } cases[] = {
        {"empty source folder", true, nullptr},
        {"no source folder", false, nullptr},
        {"only unlisted files", true, "readme_first.txt"},
    };
    for (const Case& c : cases) {
        host::UseHeadless();
        root_ = host::sys::headless::Root();
        source_ = root_ + "/dist/ORVANTO";
        game_ = root_ + "/game";
        testsupport::MakeNativeFolders(game_);
        testsupport::MakeNativeFolders(c.sourceFolder ? source_ : root_ + "/dist");
        host::sys::headless::SetProgramPath((root_ + "/dist/update").c_str());
        testsupport::WriteSetupRecord(testsupport::SetupRecordText(game_));
        if (c.unlisted) PutSource(c.unlisted, "x");

        testing::internal::CaptureStderr();
        EXPECT_EQ(1, Run({kDialogUpdateButton, IDOK})) << c.what;
        const std::string err = testing::internal::GetCapturedStderr();
        // The folder is converted because box texts are Shift-JIS while the paths here are UTF-8.
        // The whole text is turned back to UTF-8 below, since standard error gets it in that form.
        const std::string want = kNothingFoundStart + host::sys::Utf8ToSjis(source_.c_str());
        ASSERT_EQ(2, host::window::headless::BoxCount()) << c.what;
        EXPECT_EQ(want, BoxText(1)) << c.what;
        EXPECT_EQ(kErrorCaption, BoxCaption(1)) << c.what;
        EXPECT_EQ(host::window::MB_ICONERROR, host::window::headless::Box(1).style & 0xF0) << c.what;
        EXPECT_NE(err.find(host::sys::SjisToUtf8(want.c_str())), std::string::npos) << c.what << ": " << err;
        EXPECT_TRUE(InstalledFiles().empty()) << c.what;
    }

    // Calls Update directly to see its own return value. It works on the tree of the last case,
    // where only an unlisted file is present; the null install list is taken as empty and leaves
    // the update list as the only one searched.
    updater::Setup setup;
    setup.Configure(nullptr, kUpdateFileList, kLabelList, nullptr, nullptr, kBrand, kGameTitle, kGameFolderName,
                    kRequiredMegabytes);
    host::window::headless::QueueAnswer(IDOK);
    testing::internal::CaptureStderr();
    EXPECT_EQ(-1, setup.Update()) << "a failure, not zero files failed";
    testing::internal::GetCapturedStderr();
}

TEST_F(UpdateProgramTest, FilesComeFromBesideTheProgramWhateverTheWorkingFolder) {
    // The working folder has its own ORVANTO/ with other files; none of them is taken.
    const std::string elsewhere = root_ + "/elsewhere";
    WriteNativeFile(elsewhere + "/ORVANTO/grd_2.pac", "from the working folder");
    PutSource("srp_2.pac", "beside the program");
    // The working folder belongs to the whole process, so the old one is saved and put back at the
    // end for the tests that follow.
    char cwd[4096];
    ASSERT_NE(nullptr, ::getcwd(cwd, sizeof cwd));
    ASSERT_EQ(0, ::chdir(elsewhere.c_str()));

    EXPECT_EQ(0, Run({kDialogUpdateButton, IDOK}));
    EXPECT_EQ(std::set<std::string>{"srp_2.pac"}, InstalledFiles());
    EXPECT_EQ(kDoneText, BoxText(1));

    // With nothing beside the program, the box names the folder it looked in.
    ::unlink((source_ + "/srp_2.pac").c_str());
    ::unlink((game_ + "/srp_2.pac").c_str());
    testing::internal::CaptureStderr();
    EXPECT_EQ(1, Run({kDialogUpdateButton, IDOK}));
    testing::internal::GetCapturedStderr();
    // Boxes are counted across both runs: 0 and 1 came from the first, 2 is the second question
    // and 3 its result.
    EXPECT_EQ(kNothingFoundStart + host::sys::Utf8ToSjis(source_.c_str()), BoxText(3));
    EXPECT_TRUE(InstalledFiles().empty());
    ASSERT_EQ(0, ::chdir(cwd));
}

TEST_F(UpdateProgramTest, SecondCopyExitsAtOnce) {
    PutSource("grd_2.pac", "new");
    // The test itself holds the lock under the tool's own key and keeps it until the test ends.
    // Run gets no answers because the tool has to give up before it asks anything.
    host::sys::InstanceLock running;
    ASSERT_TRUE(running.Acquire(InstanceKey()));
    testing::internal::CaptureStderr();
    EXPECT_EQ(kUpdateNotStartedStatus, Run({}));
    EXPECT_EQ("update: another copy is running\n", testing::internal::GetCapturedStderr());
    EXPECT_EQ(0, host::window::headless::BoxCount());
    EXPECT_TRUE(InstalledFiles().empty());
}

// With no display and no terminal nobody sees the question: that is no cancel.
TEST_F(UpdateProgramTest, AQuestionNobodySawIsAFailedStart) {
    PutSource("grd_2.pac", "new");
    // The hook does nothing, so the box ends without an answer. The box is still counted, and the
    // expected status is the one for a failed start, where a pressed Cancel would give 0.
    host::window::headless::SetUnansweredHook([](const char*, const char*) {});
    EXPECT_EQ(kUpdateNotStartedStatus, Run({}));
    EXPECT_EQ(1, host::window::headless::BoxCount());
    EXPECT_TRUE(InstalledFiles().empty());
}

// The tool has no window of its own: each box comes in a small window that
// goes with it, and keys answer it.
TEST_F(UpdateProgramTest, TheBoxesComeInWindowsOfTheirOwnAndKeysAnswerThem) {
    PutSource("grd_2.pac", "new");
    // Static so that the hook can use them without a capture; cleared because statics keep their
    // content if the test runs again in the same process.
    static std::vector<std::pair<int, int>> s_sizes;
    static std::vector<host::window::WindowHandle> s_windows;
    s_sizes.clear();
    s_windows.clear();
    host::window::headless::DriveBoxes(true);
    // Notes the size of the drawn frame and the window first, then presses and releases Return,
    // because the window goes away once its box is answered.
    host::window::headless::SetBoxIdleHook([] {
        int w = 0, h = 0;
        host::window::headless::LastFrame(&w, &h);
        s_sizes.emplace_back(w, h);
        s_windows.push_back(host::window::headless::BoxWindow());
        host::window::headless::KeyDown(host::window::VK_RETURN);
        host::window::headless::KeyUp(host::window::VK_RETURN);
    });
    EXPECT_EQ(0, Run({}));
    EXPECT_EQ("new", ReadNativeFile(game_ + "/grd_2.pac"));
    ASSERT_EQ(2, host::window::headless::BoxCount());
    EXPECT_EQ(kDialogUpdateButton, host::window::headless::Box(0).answer);
    EXPECT_EQ(kDoneText, BoxText(1));
    ASSERT_EQ(2u, s_windows.size());
    for (int i = 0; i < 2; ++i) {
        ASSERT_NE(nullptr, s_windows[i]);
        EXPECT_FALSE(host::window::IsWindow(s_windows[i])) << "gone with its box";
        EXPECT_GT(s_sizes[i].first, 200);
        EXPECT_LT(s_sizes[i].first, 800);
        EXPECT_LT(s_sizes[i].second, 300);
    }
}

}  // namespace
