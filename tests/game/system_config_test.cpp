// The game object's configuration as its constructor reads it from "_system".
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/game_system.h"
#include "host/sys/sjis.h"
#include "host/window/display.h"
#include "host/window/headless.h"
#include "tests/support/headless_game.h"

namespace {

// Checks how configuration text turns into the fields of a new game object, including defaults,
// limits and rejected values. A test puts the text into the host's folder, then asks for the game
// object, whose constructor reads it, and compares the fields. The order matters: text and display
// modes have to be in place before Game() is called. A test with several texts calls Fresh before
// each, because a game object already built has done its reading.
class SystemConfigTest : public ::testing::Test {
protected:
    // A fresh host and folder, for the next game object.
    void Fresh() {
        // Destroys the old host first, so that two hosts never exist side by side.
        h.reset();
        h = std::make_unique<testsupport::HeadlessGame>("");
    }

    // The game object built over a "_system" with these GAMESYSTEM lines and any
    // further sections.
    GameSystem& Build(const std::string& lines, const std::string& sections = "") {
        // The sections are appended after the GAMESYSTEM text, so they have to bring their own
        // headings and line ends.
        h->SetSystemText(testsupport::SystemText("Title", "Brand", lines) + sections);
        return h->Game();
    }

    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>("");
};

TEST_F(SystemConfigTest, MissingKeysKeepTheBuiltInValues) {
    GameSystem& game = Build("");
    const WindowSizeTable& w = game.windowSizes;
    EXPECT_EQ(w.normalDefault.width, 800);
    EXPECT_EQ(w.normalDefault.height, 600);
    EXPECT_EQ(w.wideDefault.width, 960);
    EXPECT_EQ(w.wideDefault.height, 540);
    // Three sizes are built in for each aspect; the last two slots stay 0 by 0 until a key fills
    // them.
    const WindowSize normal[] = {{800, 600}, {1024, 768}, {1280, 960}, {0, 0}, {0, 0}};
    const WindowSize wide[] = {{960, 540}, {1024, 576}, {1280, 720}, {0, 0}, {0, 0}};
    for (int i = 0; i < kWindowSizeCount; ++i) {
        EXPECT_EQ(w.normalSizes[i].width, normal[i].width) << i;
        EXPECT_EQ(w.normalSizes[i].height, normal[i].height) << i;
        EXPECT_EQ(w.wideSizes[i].width, wide[i].width) << i;
        EXPECT_EQ(w.wideSizes[i].height, wide[i].height) << i;
    }
    // The built-in sizes exist, but the list is as long as the keys present.
    EXPECT_EQ(w.listLength, 0);
    EXPECT_EQ(w.wideMode, 0u);
    EXPECT_EQ(w.resetDisplay, 0u);
    EXPECT_EQ(game.thumbnailSize, 72);
    EXPECT_FLOAT_EQ(game.thumbnailScale, 0.13f);
    // Index 1 is the left position and index 2 the right one, as the CHARA_SPR keys in a later
    // test show.
    EXPECT_EQ(game.script.charaPositions[1].x, -200);
    EXPECT_EQ(game.script.charaPositions[2].x, 200);
    EXPECT_EQ(game.costume.count, 0u);
    EXPECT_EQ(game.locator.MediaRead(), 0u);
    EXPECT_EQ(game.gameMode, MODE_MESSAGE);
    EXPECT_EQ(game.gameModeCompanion, 0xFFFF);
    EXPECT_EQ(game.screenSlotId, SCREEN_SLOT_MESSAGE);
    EXPECT_EQ(game.screenSlotCompanion, 11);
    EXPECT_EQ(game.presentFlag, 1u);
    EXPECT_EQ(game.widgetCount, 0);
    EXPECT_EQ(game.widgetHitFloor, -1);
    // A fresh store has the graphic test on.
    EXPECT_EQ(game.variables.sys[SYS_TEST_GRAPHIC], 1);
    EXPECT_EQ(game.messageText.playerNames[0][0], '\0');
}

// The back buffer and the scene targets are made at the design size.
TEST_F(SystemConfigTest, ADesignSideNoDeviceCouldHoldKeepsTheBuiltInValue) {
    // Each side is judged alone and accepted from 1 to 4096; otherwise it falls back to 800 or
    // 600. So 16384 by 300 becomes 800 by 300: the bad width is replaced and the good height kept.
    struct Case {
        const char *width, *height;
        u16 designWidth, designHeight;
    } cases[] = {
        {"1280", "720", 1280, 720},  {"4096", "1", 4096, 1},     {"0", "600", 800, 600},
        {"4097", "65535", 800, 600}, {"16384", "300", 800, 300}, {"-1", "70000", 800, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        Fresh();
        // This text does not go through Build, so it carries its own section heading, title, brand
        // and end line.
        h->SetSystemText(std::string("[GAMESYSTEM]\nGAME_TITLE=T\nBRAND_NAME=B\nDEF_WINDOW_WIDTH=") + c.width +
                         "\nDEF_WINDOW_HEIGHT=" + c.height + "\n[END]\n");
        const WindowSizeTable& w = h->Game().windowSizes;
        EXPECT_EQ(w.designWidth, c.designWidth);
        EXPECT_EQ(w.designHeight, c.designHeight);
    }
}

TEST_F(SystemConfigTest, WindowSizesAndTheListLength) {
    GameSystem& game = Build(
        "DEF_WINDOW_N_DEF_STAT=640,480\n"
        "DEF_WINDOW_W_DEF_STAT=1280,720\n"
        "DEF_WINDOW_N_STAT00=640,480\n"
        "DEF_WINDOW_N_STAT02=1600,1200\n"
        "DEF_WINDOW_W_STAT04=1920,1080\n"
        "WINODW_RESET_DISPLAY=1\n");
    // Slots 0 and 2 of the 4:3 list are given, which makes the length 2 and not 3: it counts the
    // keys present, not the highest slot. Neither the default size keys nor the 16:9 key add to
    // it.
    const WindowSizeTable& w = game.windowSizes;
    EXPECT_EQ(w.normalDefault.width, 640);
    EXPECT_EQ(w.wideDefault.height, 720);
    EXPECT_EQ(w.normalSizes[0].width, 640);
    EXPECT_EQ(w.normalSizes[1].width, 1024);  // not given: built in
    EXPECT_EQ(w.normalSizes[2].height, 1200);
    EXPECT_EQ(w.wideSizes[4].width, 1920);
    // Only 4:3 keys count, wherever they stand in the list.
    EXPECT_EQ(w.listLength, 2);
    // The constructor looks for this key exactly as the text above spells it.
    EXPECT_EQ(w.resetDisplay, 1u);
}

TEST_F(SystemConfigTest, FullScreenModesAreTheFirstLargeEnoughOfEachAspect) {
    using host::window::DisplayMode;
    const DisplayMode desktop{1920, 1080};
    // The order matters, because the search takes the first match and not the closest. For 800 by
    // 600 it passes over 640 by 480 as too small and 1280 by 720 as the wrong aspect, and takes
    // 1024 by 768. For 1366 by 768 it passes over 1280 by 720 and takes 1920 by 1080.
    const DisplayMode withWide[] = {{640, 480}, {1280, 720}, {1024, 768}, {1920, 1080}};
    // Neither mode is 16:9, so the wide search finds nothing here whatever size it asks for.
    const DisplayMode only43[] = {{800, 600}, {1280, 1024}};
    struct Case {
        const char* name;
        const DisplayMode* modes;
        int count;
        const char* lines;
        // The fields are found, width and height; a failed search leaves all three at zero.
        FullscreenMode normal, wide;
    } cases[] = {
        {"built-in sizes", withWide, 4, "", {1, 1024, 768}, {1, 1280, 720}},
        {"larger wide size", withWide, 4, "DEF_WINDOW_W_DEF_STAT=1366,768\n", {1, 1024, 768}, {1, 1920, 1080}},
        {"no 16:9 mode", only43, 2, "", {1, 800, 600}, {0, 0, 0}},
        {"nothing large enough", only43, 2, "DEF_WINDOW_N_DEF_STAT=1600,1200\n", {0, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Has to come before Build, since the constructor already searches these modes.
        host::window::headless::SetDisplayModes(desktop, c.modes, c.count);
        GameSystem& game = Build(c.lines);
        const FullscreenMode& n = game.windowSizes.fullscreenNormal;
        const FullscreenMode& w = game.windowSizes.fullscreenWide;
        EXPECT_EQ(n.found, c.normal.found);
        EXPECT_EQ(n.width, c.normal.width);
        EXPECT_EQ(n.height, c.normal.height);
        EXPECT_EQ(w.found, c.wide.found);
        EXPECT_EQ(w.width, c.wide.width);
        EXPECT_EQ(w.height, c.wide.height);
    }
}

TEST_F(SystemConfigTest, WindowModeIsReadOnlyForWideGamesAndKeptInsideTheLists) {
    // The first number picks the list, 0 for 4:3 and 1 for 16:9, and the second the size in it.
    // Each is limited separately: 7,200 becomes 1,4, and 255,5 becomes 1,4 as well. Without
    // WINDOW_WIDE_MODE=1 both settings stay at 0.
    struct Case {
        const char* lines;
        u8 list, index;
    } cases[] = {
        {"WINDOW_MODE=1,2\n", 0, 0},  // no wide layout: ignored
        {"WINDOW_WIDE_MODE=0\nWINDOW_MODE=1,2\n", 0, 0},
        {"WINDOW_WIDE_MODE=1\nWINDOW_MODE=1,2\n", 1, 2},
        {"WINDOW_WIDE_MODE=1\nWINDOW_MODE=0,4\n", 0, 4},
        // Beyond the two lists of five sizes: held at the last of each.
        {"WINDOW_WIDE_MODE=1\nWINDOW_MODE=7,200\n", 1, 4},
        {"WINDOW_WIDE_MODE=1\nWINDOW_MODE=255,5\n", 1, 4},
    };
    for (const Case& c : cases) {
        Fresh();
        GameSystem& game = Build(c.lines);
        EXPECT_EQ(game.variables.sys[SYS_WINDOW_ASPECT], c.list) << c.lines;
        EXPECT_EQ(game.variables.sys[SYS_WINDOW_SIZE], c.index) << c.lines;
    }
}

TEST_F(SystemConfigTest, PlayerNamesAreCutToTheirSlots) {
    // Ten two-byte characters: 20 bytes, more than a slot holds.
    std::string longName;
    // These two bytes form one Shift-JIS character, so a cut at an odd byte count would leave half
    // a character behind.
    for (int i = 0; i < 10; ++i) longName += "\x82\xa0";
    // Key numbers start at 1 and slots at 0, so PLAYER_NAME10 fills slot 9.
    GameSystem& game =
        Build("PLAYER_NAME01=Hero\nPLAYER_NAME02=" + longName + "\nPLAYER_NAME10=" + std::string(31, 'x') + "\n");
    const MessageText& m = game.messageText;
    EXPECT_STREQ(m.playerNames[0], "Hero");
    // The name goes into both the current and the default list.
    EXPECT_STREQ(m.defaultPlayerNames[0], "Hero");
    // 15 bytes would split the eighth character: 14 are kept.
    EXPECT_EQ(std::string(m.playerNames[1]), longName.substr(0, 14));
    // Single-byte letters can be cut anywhere, so all 15 bytes are used here, one more than for
    // the two-byte name.
    EXPECT_EQ(std::string(m.defaultPlayerNames[9]), std::string(15, 'x'));
    EXPECT_EQ(m.playerNames[2][0], '\0');
}

TEST_F(SystemConfigTest, MediaSettingsAreReadOnlyWithMediaRead) {
    // Both texts give the same volume and folder and differ only in MEDIA_READ, so that key alone
    // decides the result.
    EXPECT_EQ(Build("MEDIA_READ=0\nMEDIA_VOLUME=DISC\nMEDIA_GAME_FOLDER=GAME\n").locator.MediaRead(), 0u);
    Fresh();
    EXPECT_EQ(Build("MEDIA_READ=1\nMEDIA_VOLUME=DISC\nMEDIA_GAME_FOLDER=GAME\n").locator.MediaRead(), 1u);
}

TEST_F(SystemConfigTest, CostumeCodesCharacterPositionsAndThePhotoFolder) {
    // The costume line holds the position, the length and then the codes, so 4,2 is followed by
    // three of them.
    GameSystem& game = Build("CHARA_SPR_LEFT=-150\nCHARA_SPR_RIGHT=175\n",
                             "[CHARACTER]\nCHR_CLOTHES_CHANGE=4,2,ab,cdefghijk,z\n"
                             "[ALBUM]\nCREATE_PHOTO_FOLDER=1\n[END]\n");
    EXPECT_EQ(game.costume.position, 4);
    // The length does not shorten the stored codes: the second one keeps seven bytes although the
    // length is 2.
    EXPECT_EQ(game.costume.length, 2);
    // An assertion, because the lines below index the codes and mean nothing with a different
    // count.
    ASSERT_EQ(game.costume.count, 3u);
    EXPECT_STREQ(game.costume.codes[0], "ab");
    EXPECT_STREQ(game.costume.codes[1], "cdefghi");  // cut to 7 bytes
    EXPECT_STREQ(game.costume.codes[2], "z");
    EXPECT_EQ(game.script.charaPositions[1].x, -150);
    EXPECT_EQ(game.script.charaPositions[2].x, 175);
    // The folder exists as soon as the game object is built; no frame has to run.
    EXPECT_TRUE(h->Folder().Exists("photo"));
}

TEST_F(SystemConfigTest, SaveFolderNamesStayInsideTheSaveTypesBase) {
    // A folder name that climbs out with .. is dropped as a whole, not trimmed, and the other name
    // is kept. The cases try it with both kinds of slash, and the path still ends in a backslash.
    struct Case {
        const char* lines;
        const char* underAppData;
    } cases[] = {
        {"SAVE_TYPE=1\nSAVE_FOLDER_BRAND=Brand\nSAVE_FOLDER_GAME=Game\n", "\\Brand\\Game\\"},
        {"SAVE_TYPE=1\nSAVE_FOLDER_BRAND=../../outside\nSAVE_FOLDER_GAME=Game\n", "\\Game\\"},
        {"SAVE_TYPE=1\nSAVE_FOLDER_BRAND=Brand\nSAVE_FOLDER_GAME=..\\..\\outside\n", "\\Brand\\"},
    };
    for (const Case& c : cases) {
        Fresh();
        // Taken after Fresh, because the root belongs to the current host. It is converted to
        // Shift-JIS so that it can be compared byte for byte with SaveFolder.
        const std::string appData = host::sys::Utf8ToSjis((h->Folder().Root() + "/AppData").c_str());
        EXPECT_EQ(std::string(Build(c.lines).locator.SaveFolder()), appData + c.underAppData) << c.lines;
    }
}

TEST_F(SystemConfigTest, TheDefaultCatchphrasesFillTheirSlots) {
    GameSystem& game = Build("");
    EXPECT_NE(game.catchphrases[0][0], '\0');
    EXPECT_NE(game.catchphrases[1][0], '\0');
    // Slots 2 and 3 repeat the first two phrases; the slots from 4 on stay empty.
    EXPECT_STREQ(game.catchphrases[2], game.catchphrases[0]);
    EXPECT_STREQ(game.catchphrases[3], game.catchphrases[1]);
    // The limit of 24 is in bytes, so a phrase of two-byte characters has room for twelve.
    for (int i = 0; i < 2; ++i) EXPECT_LE(std::strlen(game.catchphrases[i]), 24u);
    for (int i = 4; i < kCatchphraseSlots; ++i) EXPECT_EQ(game.catchphrases[i][0], '\0') << i;
    // Building the game object does not create a mini game yet.
    EXPECT_EQ(game.miniGame, nullptr);
}

}  // namespace
