/*
 * Checks how a resource name and kind are turned into a reference to bytes, and how the save
 * folder is chosen and created. Find walks a fixed list of loose files and archives for the kind,
 * and the tests compare the path, offset, size and candidate number it puts in a ResourceRef, then
 * read the bytes back through OpenResource. Folders, drives, message boxes and the debug log all
 * belong to the headless host, so answers to boxes must be queued before the call that shows them.
 * Changes on disk are generally followed by RecheckFiles, because lookups in between rely on
 * remembered listings.
 */
#include "engine/resources/resource_locator.h"

#include "engine/resources/config_file.h"
#include "host/sys/backend.h"
#include "host/sys/debug.h"
#include "host/sys/file.h"
#include "host/sys/file_reader.h"
#include "host/sys/folders.h"
#include "host/sys/headless.h"
#include "host/sys/sjis.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"
#include "tests/support/game_folder.h"
#include "tests/support/pac_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace hw = host::window;

// "ゲームディスクをドライブに入れてください。"
const std::string kInsertDisc =
    "\x83\x51\x81\x5b\x83\x80\x83\x66\x83\x42\x83\x58\x83\x4e\x82\xf0\x83\x68\x83\x89\x83\x43\x83\x75\x82\xc9"
    "\x93\xfc\x82\xea\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2\x81\x42";
// "確認"
const std::string kConfirm = "\x8a\x6d\x94\x46";
// "セーブファイルを作成できませんでした"
const std::string kSaveFolderText =
    "\x83\x5a\x81\x5b\x83\x75\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xf0\x8d\xec\x90\xac\x82\xc5\x82\xab\x82\xdc"
    "\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd";

// Installed as the hook for boxes that have no queued answer, so a box a test did not plan for
// fails that test. Text and caption are Shift-JIS and are converted to keep the failure message
// legible.
void FailOnUnansweredBox(const char* text, const char* caption) {
    ADD_FAILURE() << "unexpected message box: " << host::sys::SjisToUtf8(caption) << " / "
                  << host::sys::SjisToUtf8(text);
}

// Shared setup for the lookup and save folder tests. Tests that loop over cases needing a clean
// disk build their own folder and locator instead of using these members.
class LocatorTest : public ::testing::Test {
protected:
    void SetUp() override {
        host::UseHeadless();
        hw::headless::SetUnansweredHook(FailOnUnansweredBox);
        // Created here and not as a plain member, because members are constructed before SetUp
        // runs and the headless host has to be in place first.
        game = std::make_unique<testsupport::GameFolder>();
    }

    // The bytes the reference points at, read the way loaders read them.
    static std::string FoundBytes(const ResourceRef& ref) {
        host::sys::FileReader reader;
        std::vector<u8> bytes;
        // The limit is 1 << 20 = 1048576 bytes, far above what these tests write. A failure gives
        // a fixed text instead of an empty string, so it cannot be mistaken for an empty resource.
        if (!OpenResource(ref, &reader) || !reader.ReadAll(&bytes, 1 << 20)) return "(unreadable)";
        return std::string(bytes.begin(), bytes.end());
    }

    // Counts the boxes shown so far that match in text, caption and style. Boxes add up over a
    // test, so callers compare running totals.
    int BoxesWith(const std::string& text, const std::string& caption) const {
        int n = 0;
        for (int i = 0; i < hw::headless::BoxCount(); ++i) {
            hw::headless::ShownBox b = hw::headless::Box(i);
            if (text == b.text && caption == b.caption && b.style == hw::MB_OK) ++n;
        }
        return n;
    }

    std::unique_ptr<testsupport::GameFolder> game;
    ResourceLocator locator;
    ResourceRef ref;
};

TEST_F(LocatorTest, SearchOrderAcrossLooseFilesAndArchives) {
    // Every layer is filled with its own file name, so the bytes that come back tell which layer
    // answered.
    struct Layer {
        const char* file;  // a loose path, or an archive holding the name
        bool archive;
    };
    struct Case {
        // The candidate is the place in the search order: 0 is the .txt file, 1 the .sct file,
        // then numbered archives from the highest down, and srp.pac is last with 7. For srp_N.pac
        // the cases fit 8 - N, so srp_6.pac gives 2 and srp_2.pac gives 6.
        std::vector<Layer> layers;
        const char* name;
        const char* path;
        u32 candidate;
    } cases[] = {
        {{{"script/start.txt", false}, {"script/start.sct", false}, {"srp.pac", true}}, "start", "script/start.txt", 0},
        {{{"script/start.sct", false}, {"srp.pac", true}}, "start", "script/start.sct", 1},
        {{{"srp_2.pac", true}, {"srp_3.pac", true}, {"srp.pac", true}}, "start", "srp_3.pac", 5},
        {{{"srp.pac", true}, {"srp_6.pac", true}}, "start", "srp_6.pac", 2},
        {{{"srp_5.pac", true}, {"srp_4.pac", true}}, "start", "srp_5.pac", 3},
        {{{"srp_2.pac", true}, {"srp.pac", true}}, "START", "srp_2.pac", 6},
        {{{"srp.pac", true}}, "Start", "srp.pac", 7},
        {{{"script/sub/start.txt", false}}, "sub/start", "script/sub/start.txt", 0},
    };
    // Each case gets a new host state, folder and locator, since files or remembered listings from
    // an earlier case could answer in place of the layers under test.
    for (const Case& c : cases) {
        host::UseHeadless();
        hw::headless::SetUnansweredHook(FailOnUnansweredBox);
        testsupport::GameFolder folder;
        for (const Layer& l : c.layers) {
            // The entry "other" comes first so that "start" does not sit at the beginning of the
            // data; an offset that was ignored would yield "o".
            if (l.archive)
                ASSERT_TRUE(folder.WritePac(l.file, {{"other", "o"}, {"start", l.file}}));
            else
                ASSERT_TRUE(folder.AddFile(l.file, l.file));
        }
        ResourceLocator loc;
        ResourceRef found;
        ASSERT_EQ(loc.Find(c.name, RES_SCRIPT, 1, &found), 1) << c.path;
        EXPECT_STREQ(found.path, c.path);
        // The name is handed back in the caller's spelling, so "START" stays upper case although
        // the entry is called "start".
        EXPECT_STREQ(found.name, c.name);
        EXPECT_EQ(found.candidate, c.candidate) << c.path;
        EXPECT_EQ(found.inside, 1u);
        std::string bytes = folder.ReadFile(found.path);
        if (std::string(c.path).find(".pac") != std::string::npos) {
            // The offset counts from the start of the archive, so the range can be cut directly
            // out of the file's bytes.
            EXPECT_EQ(bytes.substr(found.offset, found.size), c.path);
        } else {
            EXPECT_EQ(found.offset, 0u);
            EXPECT_EQ(found.size, bytes.size()) << "a loose file is found whole";
            EXPECT_EQ(bytes, c.path);
        }
        EXPECT_EQ(FoundBytes(found), c.path);
    }
}

TEST_F(LocatorTest, KindsUseTheirOwnFoldersAndArchives) {
    ASSERT_TRUE(game->WritePac("grd.pac", {{"bg", "grd"}}));
    ASSERT_TRUE(game->WritePac("Cgrd.pac", {{"bg", "cgrd"}}));
    ASSERT_TRUE(game->WritePac("vic.pac", {{"v001", "voice"}}));
    ASSERT_TRUE(game->AddFile("op.mpg", "movie at the root"));
    ASSERT_TRUE(game->AddFile("movie/ed.mpg", "movie in its folder"));
    ASSERT_TRUE(game->AddFile("mask/m1.bmp", "mask"));

    // Pictures, characters and photos share the same archives, and Cgrd.pac is asked before
    // grd.pac. Movies keep the extension in the name and are looked for at the root as well as in
    // their folder, while a mask gets .bmp added.
    struct Case {
        const char* name;
        u32 kind;
        const char* path;
        const char* bytes;
    } cases[] = {
        {"bg", RES_GRP, "Cgrd.pac", "cgrd"},
        {"bg", RES_CHR, "Cgrd.pac", "cgrd"},
        {"bg", RES_PHOTO, "Cgrd.pac", "cgrd"},
        {"v001", RES_VOICE, "vic.pac", "voice"},
        {"op.mpg", RES_MOVIE, "op.mpg", "movie at the root"},
        {"ed.mpg", RES_MOVIE, "movie/ed.mpg", "movie in its folder"},
        {"m1", RES_MASK, "mask/m1.bmp", "mask"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(locator.Find(c.name, c.kind, 0, &ref), 1) << c.name;
        EXPECT_STREQ(ref.path, c.path);
        EXPECT_EQ(FoundBytes(ref), c.bytes);
    }
    // Both names exist, but in archives that belong to other kinds; a lookup must not stray into
    // them.
    EXPECT_EQ(locator.Find("bg", RES_SCRIPT, 0, &ref), 0);
    EXPECT_EQ(locator.Find("v001", RES_SE, 0, &ref), 0);
}

TEST_F(LocatorTest, RefusedNamesAndKinds) {
    // The game folder is a subfolder, so that every unsafe name below really reaches
    // a file outside it: a locator that let one through would find it.
    const std::string outside = game->Root();
    // The order matters: "secret" is added while the root is still the outer folder, and
    // script/a.txt only after the root has moved inward, so that the final lookup of "a" can
    // succeed.
    ASSERT_TRUE(game->AddFile("secret", "s"));
    ASSERT_TRUE(game->AddFolder("game"));
    const std::string inside = outside + "/game";
    host::sys::headless::SetRoot(inside.c_str());
    // Drive c leads to the outer folder, which lets "c:secret" and "C:\\secret" reach the same
    // file as the relative names.
    host::sys::headless::SetDrive('c', host::sys::kDriveFixed, "DISK", outside.c_str());
    ASSERT_TRUE(game->AddFile("script/a.txt", "a"));
    ASSERT_TRUE(game->WritePac("srp.pac", {{"..", "dots"}}));
    // The names are tried as movies because that kind also looks for the name just as given, with
    // no folder or extension added, so an unchecked name would reach the file directly.
    const char* names[] = {"../secret",     "..\\secret", "sub/../../secret", "/etc/passwd",
                           "\\etc\\passwd", "c:secret",   "C:\\secret"};
    for (const char* name : names) {
        // Without this check a 0 from Find could simply mean that the file does not exist, and the
        // refusal would go untested.
        ASSERT_TRUE(host::sys::FileExists(name)) << name << " must reach a file for the test to mean anything";
        EXPECT_EQ(locator.Find(name, RES_MOVIE, 0, &ref), 0) << name;
    }
    EXPECT_EQ(locator.Find("..", RES_MOVIE, 0, &ref), 0);
    EXPECT_EQ(locator.Find("", RES_MOVIE, 0, &ref), 0);
    EXPECT_EQ(locator.Find(nullptr, RES_SCRIPT, 0, &ref), 0);
    // These kinds are not looked up by Find, and kResourceKindCount is one past the last valid
    // kind. The name itself is good, as the successful script lookup below shows.
    EXPECT_EQ(locator.Find("a", RES_PREFIXED_IMAGE, 0, &ref), 0);
    EXPECT_EQ(locator.Find("a", RES_SAVE_PATH, 0, &ref), 0);
    EXPECT_EQ(locator.Find("a", kResourceKindCount, 0, &ref), 0);
    EXPECT_EQ(locator.Find("a", RES_SCRIPT, 0, nullptr), 0);
    EXPECT_EQ(locator.Find("a", RES_SCRIPT, 0, &ref), 1);

    // A name that overflows any path buffer is simply not found.
    EXPECT_EQ(locator.Find(std::string(4000, 'n').c_str(), RES_SCRIPT, 0, &ref), 0);
    // The lookup of "a" above had filled ref, so an empty path proves that the failed call cleared
    // it.
    EXPECT_STREQ(ref.path, "") << "a failed lookup leaves no reference to open";
    EXPECT_EQ(FoundBytes(ref), "(unreadable)");
}

TEST_F(LocatorTest, FirstArchiveHoldingTheNameIsTheAnswerEvenWhenItsDataIsMissing) {
    // The newer archive's entry points past its end; the older one has a good copy,
    // which must not be taken instead.
    std::string broken = testsupport::BuildPac({{"start", "new"}, {"other", "o"}});
    // Skips the header, the first entry's name and its four-byte offset, then three bytes of the
    // size to reach its highest byte. The size of "new" goes from 3 to 0x7F000003, while name and
    // offset stay intact.
    const size_t sizeHighByte = kPacHeaderSize + testsupport::kDefaultPacNameLength + 4 + 3;
    broken[sizeHighByte] = '\x7f';
    ASSERT_TRUE(game->AddFile("srp_2.pac", broken));
    ASSERT_TRUE(game->WritePac("srp.pac", {{"start", "old"}}));

    // Find still returns 1, because the name was found; only inside tells that the data does not
    // lie within the file. A caller that looks at the return value alone will learn of it when
    // opening fails.
    ASSERT_EQ(locator.Find("start", RES_SCRIPT, 0, &ref), 1);
    EXPECT_STREQ(ref.path, "srp_2.pac");
    EXPECT_EQ(ref.candidate, 6u);
    EXPECT_EQ(ref.inside, 0u);
    EXPECT_EQ(FoundBytes(ref), "(unreadable)");
    const std::string log = host::sys::headless::DebugLog();
    EXPECT_NE(log.find("srp_2.pac"), std::string::npos) << log;
    EXPECT_NE(log.find("\"start\""), std::string::npos) << log;

    // Loaders refuse it the same way.
    ConfigFile config;
    // Open accepts the reference, and the refusal shows up as no value being read.
    ASSERT_EQ(config.Open(ref), 1);
    char value[8];
    EXPECT_EQ(config.ReadValue("S", "K", value, sizeof value), 0);

    // The archive's other entries are still read.
    ASSERT_EQ(locator.Find("other", RES_SCRIPT, 0, &ref), 1);
    EXPECT_EQ(FoundBytes(ref), "o");
}

TEST_F(LocatorTest, LookupsBetweenRechecksMakeNoFileCalls) {
    ASSERT_TRUE(game->AddFile("script/start.txt", "loose"));
    ASSERT_TRUE(game->WritePac("srp_2.pac", {{"a", "patched"}}));
    ASSERT_TRUE(game->WritePac("srp.pac", {{"a", "old"}, {"b", "b"}}));
    ASSERT_TRUE(game->WritePac("grd.pac", {{"bg", "bg"}}));
    struct Case {
        const char* name;
        u32 kind;
        int found;
        const char* path;
    } cases[] = {
        {"start", RES_SCRIPT, 1, "script/start.txt"},
        {"START", RES_SCRIPT, 1, "script/START.txt"},
        {"a", RES_SCRIPT, 1, "srp_2.pac"},
        {"b", RES_SCRIPT, 1, "srp.pac"},
        {"missing", RES_SCRIPT, 0, ""},
        {"bg", RES_GRP, 1, "grd.pac"},
        {"bg", RES_CHR, 1, "grd.pac"},
        {"none", RES_CHR, 0, ""},
    };
    // The first round looks at the folders and archives the lookups need, once.
    u64 before = 0;
    for (int round = 0; round < 3; ++round) {
        // Counting starts after the first round, so rounds two and three, with eight lookups each,
        // have to run entirely from memory. Misses are included because they would otherwise
        // search the whole list again.
        if (round == 1) before = host::sys::headless::FileCalls();
        for (const Case& c : cases) {
            EXPECT_EQ(locator.Find(c.name, c.kind, 1, &ref), c.found) << c.name;
            EXPECT_STREQ(ref.path, c.path) << c.name;
        }
    }
    EXPECT_EQ(host::sys::headless::FileCalls(), before);
    // The last lookup of every round is a miss, so ref must not still point at "bg".
    EXPECT_EQ(FoundBytes(ref), "(unreadable)");
}

TEST_F(LocatorTest, ChangesAreSeenAfterTheNextRecheck) {
    // One action on the disk. For a removal bytes is null, which is fine because only the two
    // writing branches use it.
    struct Step {
        enum Kind { kLoose, kPac, kRemove } kind;
        const char* file;
        const char* bytes;  // of the file, or of the archive's entry "start"
    };
    struct Case {
        // The change must decide the answer, whether it adds, rewrites or removes a layer. Some
        // files differ in case from the expected path, such as START.sct and start.sct, since the
        // path follows the name asked for.
        const char* what;
        std::vector<Step> before, change;
        const char* path;  // where "start" is found after the change
        const char* bytes;
    } cases[] = {
        {"loose file added",
         {{Step::kPac, "srp.pac", "archive"}},
         {{Step::kLoose, "script/START.sct", "loose"}},
         "script/start.sct",
         "loose"},
        {"loose file added in a new folder",
         {},
         {{Step::kLoose, "Script/start.txt", "loose"}},
         "script/start.txt",
         "loose"},
        {"loose file removed",
         {{Step::kLoose, "script/start.txt", "loose"}, {Step::kPac, "srp.pac", "archive"}},
         {{Step::kRemove, "script/start.txt", nullptr}},
         "srp.pac",
         "archive"},
        // Same size, most likely within the same timestamp tick.
        {"archive rewritten in place",
         {{Step::kPac, "srp.pac", "old"}},
         {{Step::kPac, "srp.pac", "new"}},
         "srp.pac",
         "new"},
        {"patch archive added",
         {{Step::kPac, "srp.pac", "old"}},
         {{Step::kPac, "srp_3.pac", "patch"}},
         "srp_3.pac",
         "patch"},
        {"patch archive removed",
         {{Step::kPac, "srp.pac", "old"}, {Step::kPac, "srp_3.pac", "patch"}},
         {{Step::kRemove, "srp_3.pac", nullptr}},
         "srp.pac",
         "old"},
    };
    // Runs the steps in order and stops at the first that fails, so that a broken setup is
    // reported as such and not as a wrong lookup.
    auto apply = [](testsupport::GameFolder& g, const std::vector<Step>& steps) {
        for (const Step& st : steps) {
            bool ok = st.kind == Step::kLoose ? g.AddFile(st.file, st.bytes)
                      : st.kind == Step::kPac ? g.WritePac(st.file, {{"start", st.bytes}, {"x", "1"}})
                                              : g.Remove(st.file);
            if (!ok) return false;
        }
        return true;
    };
    for (const Case& c : cases) {
        host::UseHeadless();
        hw::headless::SetUnansweredHook(FailOnUnansweredBox);
        testsupport::GameFolder folder;
        ASSERT_TRUE(apply(folder, c.before)) << c.what;
        ResourceLocator loc;
        ResourceRef found;
        // This lookup makes the locator remember the state before the change; without it there
        // would be nothing outdated to refresh. Its result is ignored because one case starts with
        // no files at all.
        loc.Find("start", RES_SCRIPT, 0, &found);
        ASSERT_TRUE(apply(folder, c.change)) << c.what;
        // Has to come after the change and before the next Find, which would otherwise be free to
        // answer from the old listings.
        loc.RecheckFiles();
        ASSERT_EQ(loc.Find("start", RES_SCRIPT, 0, &found), 1) << c.what;
        EXPECT_STREQ(found.path, c.path) << c.what;
        EXPECT_EQ(FoundBytes(found), c.bytes) << c.what;
    }
}

// Media reading is off until SetMediaRead(1), so even a picture asked for with the retry flag
// fails quietly.
TEST_F(LocatorTest, NoDiscBoxWithoutMediaRead) {
    EXPECT_EQ(locator.Find("missing", RES_GRP, 1, &ref), 0);
    EXPECT_EQ(hw::headless::BoxCount(), 0);
}

TEST_F(LocatorTest, InsertDiscBoxes) {
    locator.SetMediaRead(1);
    ASSERT_EQ(locator.SetMedia("ORVANTO", "GAME"), 1);
    // Not installed and no disc: one box per try, six with the retry flag.
    for (int i = 0; i < 7; ++i) hw::headless::QueueAnswer(hw::IDOK);
    EXPECT_EQ(locator.Find("missing", RES_GRP, 1, &ref), 0);
    EXPECT_EQ(BoxesWith(kInsertDisc, kConfirm), 6);
    EXPECT_EQ(locator.Find("missing", RES_GRP, 0, &ref), 0);
    EXPECT_EQ(BoxesWith(kInsertDisc, kConfirm), 7);

    // Kinds that never come from the disc never ask.
    EXPECT_EQ(locator.Find("missing", RES_SE, 1, &ref), 0);
    EXPECT_EQ(locator.Find("missing", RES_SCRIPT, 1, &ref), 0);
    // The total is still 7, so neither sound nor script brought up a box, even with the retry flag
    // set.
    EXPECT_EQ(hw::headless::BoxCount(), 7);

    // Installed locally: a missing picture fails silently.
    ASSERT_TRUE(game->WritePac("grd.pac", {{"other", "x"}}));
    EXPECT_EQ(locator.Find("missing", RES_GRP, 1, &ref), 0);
    EXPECT_EQ(hw::headless::BoxCount(), 7);
}

TEST_F(LocatorTest, MovieAsksOnlyWithoutAMovieFolder) {
    locator.SetMediaRead(1);
    ASSERT_EQ(locator.SetMedia("ORVANTO", "GAME"), 1);
    ASSERT_TRUE(game->WritePac("mov.pac", {{"other", "x"}}));  // archives do not count for movies
    hw::headless::QueueAnswer(hw::IDOK);
    EXPECT_EQ(locator.Find("op.mpg", RES_MOVIE, 0, &ref), 0);
    EXPECT_EQ(BoxesWith(kInsertDisc, kConfirm), 1);

    // An empty movie folder is enough to count as installed, and the retry flag does not change
    // that.
    ASSERT_TRUE(game->AddFolder("movie"));
    EXPECT_EQ(locator.Find("op.mpg", RES_MOVIE, 1, &ref), 0);
    EXPECT_EQ(hw::headless::BoxCount(), 1);
}

TEST_F(LocatorTest, ReadsFromTheGameDisc) {
    const std::string disc = game->Root() + "/_disc";
    ASSERT_TRUE(game->WritePac("_disc/GAME/grd.pac", {{"bg", "from disc"}}));
    ASSERT_TRUE(game->AddFile("_disc/GAME/voice/v1.ogg", "voice on disc"));
    // All three drives lead to the same files, so only type and label can tell them apart: d has
    // the wrong label, e is not a CD-ROM, and g fits on both counts.
    host::sys::headless::SetDrive('d', host::sys::kDriveCdrom, "OTHER", disc.c_str());
    host::sys::headless::SetDrive('e', host::sys::kDriveFixed, "ORVANTO", disc.c_str());
    host::sys::headless::SetDrive('g', host::sys::kDriveCdrom, "ORVANTO", disc.c_str());
    locator.SetMediaRead(1);
    ASSERT_EQ(locator.SetMedia("ORVANTO", "GAME"), 1);

    char root[kDriveRootSize];
    ASSERT_EQ(locator.FindMediaDrive(root, sizeof root), 1) << "only a CD-ROM with the right label";
    EXPECT_STREQ(root, "g:\\");
    // The index counts drive letters from c, so g gives 4.
    EXPECT_EQ(locator.DriveScanIndex(), static_cast<u32>('g' - 'c'));

    ASSERT_EQ(locator.Find("bg", RES_GRP, 1, &ref), 1);
    // The path is the drive root, the folder given to SetMedia and the usual relative path joined
    // together; the separators stay mixed.
    EXPECT_STREQ(ref.path, "g:\\GAME/grd.pac");
    EXPECT_EQ(ref.candidate, 7u);
    EXPECT_EQ(FoundBytes(ref), "from disc");

    ASSERT_EQ(locator.Find("v1", RES_VOICE, 1, &ref), 1);
    EXPECT_STREQ(ref.path, "g:\\GAME/voice/v1.ogg");
    EXPECT_EQ(ref.candidate, 1u);
    EXPECT_EQ(FoundBytes(ref), "voice on disc");

    // On the disc but missing there: no box, just not found.
    EXPECT_EQ(locator.Find("none", RES_GRP, 1, &ref), 0);
    EXPECT_EQ(hw::headless::BoxCount(), 0);

    // Takes the drive scan back to c, so the next search starts from the first letter.
    locator.Reset();
    EXPECT_EQ(locator.DriveScanIndex(), 0u);
}

TEST_F(LocatorTest, DiscScanWrapsAfterZ) {
    ASSERT_EQ(locator.SetMedia("ORVANTO", "GAME"), 1);
    char root[kDriveRootSize];
    // No drive matches, so the scan runs through the last letter and leaves the index at 0 again,
    // ready for a later search from c.
    EXPECT_EQ(locator.FindMediaDrive(root, sizeof root), 0);
    EXPECT_EQ(locator.DriveScanIndex(), 0u);
    // Both the label and the folder are required; an empty label or a null folder is turned down.
    EXPECT_EQ(locator.SetMedia("", "GAME"), 0);
    EXPECT_EQ(locator.SetMedia("ORVANTO", nullptr), 0);
}

TEST_F(LocatorTest, SaveFolderTypes) {
    // The locator works with Shift-JIS paths while the test folder reports UTF-8, so the root is
    // converted before comparing.
    const std::string root = host::sys::Utf8ToSjis(game->Root().c_str());
    // Types 1 and 2 both lead to the application data folder and 3 to the documents folder, each
    // with brand and game below it. Type 0 uses "save" beside the program and ignores both names,
    // and the unknown type 9 ends up there too.
    struct Case {
        u32 type;
        std::string folder;  // relative to the root, as created
        std::string saveFolder;
    } cases[] = {
        {0, "save", root + "/save\\"},
        {1, "AppData/Brand/Game", root + "/AppData\\Brand\\Game\\"},
        {2, "AppData/Brand/Game", root + "/AppData\\Brand\\Game\\"},
        {3, "Documents/Brand/Game", root + "/Documents\\Brand\\Game\\"},
        {9, "save", root + "/save\\"},
    };
    for (const Case& c : cases) {
        ResourceLocator loc;
        // Type 2 meets the folder that type 1 has just created, so an existing folder has to count
        // as success.
        EXPECT_EQ(loc.SetupSaveFolder(c.type, "Brand", "Game"), 1) << c.type;
        // The result ends in a backslash, so a file name can be appended as it is.
        EXPECT_EQ(std::string(loc.SaveFolder()), c.saveFolder) << c.type;
        EXPECT_TRUE(game->Exists(c.folder)) << c.type;
        EXPECT_TRUE(host::sys::DirectoryExists(loc.SaveFolder())) << c.type;
    }
    EXPECT_EQ(hw::headless::BoxCount(), 0);
}

TEST_F(LocatorTest, SaveFolderThatCannotBeMade) {
    // A plain file stands where the brand folder should go.
    ASSERT_TRUE(game->AddFile("AppData/Brand", "not a folder"));
    hw::headless::QueueAnswer(hw::IDOK);
    hw::headless::QueueAnswer(hw::IDOK);
    EXPECT_EQ(locator.SetupSaveFolder(1, "Brand", "Game"), 0);
    // Brand and game folder are created one after the other, and each failure shows its own box;
    // the caption's number tells which step it was.
    ASSERT_EQ(hw::headless::BoxCount(), 2);
    EXPECT_EQ(kSaveFolderText, hw::headless::Box(0).text);
    EXPECT_STREQ(hw::headless::Box(0).caption, "Data Error 1");
    EXPECT_STREQ(hw::headless::Box(1).caption, "Data Error 2");
    EXPECT_NE(std::string(locator.SaveFolder()).find("Brand\\Game\\"), std::string::npos)
        << "the name is kept; later writes fail on their own";
}

TEST_F(LocatorTest, SaveFolderWithoutANameIsTheProgramsOwn) {
    const std::string root = host::sys::Utf8ToSjis(game->Root().c_str());
    std::string deep = game->Root();
    // Adds six parts of 201 characters, 1206 in all, which makes the base folder too long before
    // brand or game is appended.
    for (int i = 0; i < 6; ++i) deep += "/" + std::string(200, 'd');
    // The caption names the part that did not fit: 1 for the base folder or brand, 2 for the game.
    // In each case setup returns 0 but still falls back to "save" beside the program.
    struct Case {
        const char* what;
        u32 type;
        std::string brand, game, appData;
        const char* caption;
    } cases[] = {
        {"brand too long", 3, std::string(2000, 'b'), "Game", "", "Data Error 1"},
        {"game too long", 1, "Brand", std::string(2000, 'g'), "", "Data Error 2"},
        {"base folder too long", 1, "Brand", "Game", deep, "Data Error 1"},
    };
    for (const Case& c : cases) {
        host::sys::headless::ClearDebugLog();
        host::sys::headless::SetSpecialFolder(host::sys::kFolderAppData, c.appData.c_str());
        // Boxes from earlier cases remain in the list, so this count is both the starting total
        // and the index of the next box.
        const int boxes = hw::headless::BoxCount();
        hw::headless::QueueAnswer(hw::IDOK);
        ResourceLocator loc;
        EXPECT_EQ(loc.SetupSaveFolder(c.type, c.brand.c_str(), c.game.c_str()), 0) << c.what;
        EXPECT_EQ(std::string(loc.SaveFolder()), root + "/save\\") << c.what;
        EXPECT_TRUE(game->Exists("save")) << c.what;
        ASSERT_EQ(hw::headless::BoxCount(), boxes + 1) << c.what;
        EXPECT_EQ(kSaveFolderText, hw::headless::Box(boxes).text) << c.what;
        EXPECT_STREQ(hw::headless::Box(boxes).caption, c.caption) << c.what;
        EXPECT_NE(std::string(host::sys::headless::DebugLog()).find("no name"), std::string::npos) << c.what;
    }

    // Without a program folder to put it in, it is "save" in the game folder, where
    // relative paths start.
    host::sys::headless::SetProgramPath(std::string(1100, 'p').c_str());
    ResourceLocator loc;
    // Falling back to a relative folder counts as success here, unlike the names above that were
    // too long, and shows no box.
    EXPECT_EQ(loc.SetupSaveFolder(0, "Brand", "Game"), 1);
    EXPECT_STREQ(loc.SaveFolder(), "save\\");
    EXPECT_TRUE(host::sys::DirectoryExists(loc.SaveFolder()));
}

TEST_F(LocatorTest, SaveFolderNamesThatLeadOutsideTheBaseAreLeftOut) {
    const std::string root = host::sys::Utf8ToSjis(game->Root().c_str());
    // The base is a few levels down, so that every refused name below would really
    // lead somewhere else if it were taken.
    const std::string base = game->Root() + "/home/user/data";
    host::sys::headless::SetSpecialFolder(host::sys::kFolderAppData, base.c_str());
    // Drive c leads to the game folder, so an accepted "c:x" or "C:\\x" would create "x" there,
    // where the check after the loop looks for it.
    host::sys::headless::SetDrive('c', host::sys::kDriveFixed, "DISK", game->Root().c_str());
    const std::string baseSjis = root + "/home/user/data";
    const char* unsafe[] = {"..", "..\\..", "../../x", "a/../../x", "/x", "\\x", "c:x", "C:\\x"};
    for (const char* bad : unsafe) {
        // Only the refused part is dropped. With a bad brand the game folder sits directly under
        // the base, and with both bad the base itself is used. Setup still returns 1 and shows no
        // box; the log is the only trace.
        struct Case {
            std::string brand, game, saveFolder;
        } cases[] = {
            {bad, "Game", baseSjis + "\\Game\\"},
            {"Brand", bad, baseSjis + "\\Brand\\"},
            {bad, bad, baseSjis + "\\"},
        };
        for (const Case& c : cases) {
            host::sys::headless::ClearDebugLog();
            ResourceLocator loc;
            EXPECT_EQ(loc.SetupSaveFolder(1, c.brand.c_str(), c.game.c_str()), 1) << bad;
            EXPECT_EQ(std::string(loc.SaveFolder()), c.saveFolder) << c.brand << " / " << c.game;
            EXPECT_TRUE(host::sys::DirectoryExists(loc.SaveFolder())) << bad;
            const std::string log = host::sys::headless::DebugLog();
            EXPECT_NE(log.find(std::string("\"") + bad + "\" refused"), std::string::npos) << log;
        }
    }
    EXPECT_FALSE(game->Exists("x"));
    // From home/user/data, "../../x" leads to home/x, so this would exist had that name been
    // accepted as the brand.
    EXPECT_FALSE(game->Exists("home/x"));
    EXPECT_EQ(hw::headless::BoxCount(), 0);

    // Plain names, subfolders among them, are taken as they are.
    host::sys::headless::ClearDebugLog();
    ResourceLocator loc;
    // Brand and Game exist beforehand, so only the last level, Sub, is missing.
    ASSERT_TRUE(game->AddFolder("home/user/data/Brand/Game"));
    EXPECT_EQ(loc.SetupSaveFolder(1, "Brand", "Game/Sub"), 1);
    // A slash inside a name stays as given, while the separators that setup adds are backslashes.
    EXPECT_EQ(std::string(loc.SaveFolder()), baseSjis + "\\Brand\\Game/Sub\\");
    EXPECT_EQ(std::string(host::sys::headless::DebugLog()).find("refused"), std::string::npos);
}

}  // namespace
