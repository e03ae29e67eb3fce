// Start-up and the frame of the whole game object on the headless host.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/game_system.h"
#include "host/sys/clock.h"
#include "host/sys/debug.h"
#include "host/sys/headless.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"
#include "tests/support/headless_game.h"

using namespace host::window;

namespace {

// "スクリプトの初期化に失敗しました"
const char kScriptInitFailed[] =
    "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5"
    "\x82\xdc\x82\xb5\x82\xbd";
// "エラー"
const char kError[] = "\x83\x47\x83\x89\x81\x5b";

class GameFrameTest : public ::testing::Test {
protected:
    // Started, with the first batch of "start" run.
    void Start() {
        ASSERT_TRUE(h->AddIdleStartScript());
        ASSERT_EQ(h->Start(), 1);
        NextFrame();
        ASSERT_EQ(Game().script.runFlag, 0u);
    }

    int NextFrame() { return h->NextFrame(); }
    GameSystem& Game() { return h->Game(); }

    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>();
};

TEST_F(GameFrameTest, InitFailsWithItsMessageWithoutAStartScript) {
    headless::QueueAnswer(IDOK);
    EXPECT_EQ(h->Start(), 0);
    ASSERT_EQ(headless::BoxCount(), 1);
    EXPECT_STREQ(headless::Box(0).text, kScriptInitFailed);
    EXPECT_STREQ(headless::Box(0).caption, kError);
    EXPECT_EQ(headless::Box(0).style, MB_OK);
    // The window exists by then.
    EXPECT_NE(Game().gameWindow.Handle(), nullptr);
}

TEST_F(GameFrameTest, InitLeavesTheGameReadyForItsFirstFrame) {
    ASSERT_TRUE(h->AddIdleStartScript());
    ASSERT_EQ(h->Start(), 1);
    EXPECT_EQ(Game().systemMode, SYSTEM_GAME);
    EXPECT_EQ(Game().gameMode, MODE_MESSAGE);
    EXPECT_STREQ(Game().script.frame.name, "start");
    EXPECT_EQ(Game().script.frame.position, 0u);
    EXPECT_EQ(Game().script.Depth(), 0);
    EXPECT_EQ(Game().script.runFlag, 1u);
    EXPECT_EQ(headless::BoxCount(), 0);
}

TEST_F(GameFrameTest, EmptyPlayerNamesAreFilledFromTheConfiguration) {
    h->SetSystemText(testsupport::SystemText("Title", "Brand", "PLAYER_NAME03=" + std::string(40, 'n') + "\n"));
    ASSERT_TRUE(h->AddIdleStartScript());
    // As if the system data had cleared the name.
    Game().messageText.playerNames[2][0] = '\0';
    ASSERT_EQ(h->Start(), 1);
    EXPECT_EQ(std::string(Game().messageText.playerNames[2]), std::string(15, 'n'));
}

TEST_F(GameFrameTest, SystemDataOfTheWrongSizeIsNotRead) {
    h->Folder().AddFile("save/savedata.000", std::string(1000, '\x01'));
    ASSERT_TRUE(h->AddIdleStartScript());
    ASSERT_EQ(h->Start(), 1);
    EXPECT_NE(std::string(host::sys::headless::DebugLog()).find("system data of 1000 bytes ignored"),
              std::string::npos);
}

TEST_F(GameFrameTest, SkipModeRunsAFrameOnEveryPass) {
    Start();
    Game().messageText.skipMode = 1;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Game().Frame(), 1) << i;
    Game().messageText.skipMode = 0;
    EXPECT_EQ(Game().Frame(), 0);
}

// The input rules of the update, seen as the click that reaches the mode handler.
TEST_F(GameFrameTest, UpdateTurnsInputIntoTheHandlersClick) {
    struct Case {
        const char* name;
        u32 skip, autoMode, scriptAuto, scriptAutoReturn;
        bool click;
        u32 handlerClick;
        u32 skipAfter, scriptAutoReturnAfter;
        bool returned;
    } cases[] = {
        {"nothing", 0, 0, 0, 0, false, 0, 0, 0, false},
        {"click", 0, 0, 0, 0, true, 1, 0, 0, false},
        {"skip advances", 1, 0, 0, 0, false, 1, 1, 0, false},
        {"click ends skip and counts", 1, 0, 0, 0, true, 1, 0, 0, false},
        {"auto swallows the click", 0, 1, 0, 0, true, 0, 0, 0, false},
        {"auto return: click returns", 0, 1, 0, 1, true, 0, 0, 0, true},
        {"auto return: waits for a click", 0, 1, 0, 1, false, 0, 0, 1, false},
        {"script auto return: click clears every auto flag", 0, 1, 1, 1, true, 0, 0, 0, true},
        {"plain script auto returns from nothing", 0, 0, 1, 0, true, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.reset();
        h = std::make_unique<testsupport::HeadlessGame>();
        Start();
        GameSystem& game = Game();
        game.script.PushCall();  // a call to return from
        const int depth = game.script.Depth();

        MessageText& m = game.messageText;
        m.skipMode = c.skip;
        m.autoMode = c.autoMode;
        m.scriptAuto = c.scriptAuto;
        m.scriptAutoReturn = c.scriptAutoReturn;
        if (c.click) h->MouseDown(10, 10);
        ASSERT_EQ(NextFrame(), 1);
        EXPECT_EQ(game.modeClick, c.handlerClick);
        EXPECT_EQ(m.skipMode, c.skipAfter);
        EXPECT_EQ(m.scriptAutoReturn, c.scriptAutoReturnAfter);
        EXPECT_EQ(game.script.Depth(), c.returned ? depth - 1 : depth);
        if (c.returned) {
            EXPECT_EQ(m.autoMode, 0u);
            EXPECT_EQ(m.scriptAuto, 0u);
            // The returned-to script runs in the next frame.
            EXPECT_EQ(game.script.runFlag, 1u);
        }
    }
}

TEST_F(GameFrameTest, EnterCountsOnceAndControlEveryFrame) {
    Start();
    headless::KeyDown(VK_RETURN);
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(Game().modeClick, 1u);
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(Game().modeClick, 0u);  // still held
    headless::KeyUp(VK_RETURN);
    NextFrame();

    headless::KeyDown(VK_CONTROL);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(NextFrame(), 1);
        EXPECT_EQ(Game().modeClick, 1u) << i;
    }
    headless::KeyUp(VK_CONTROL);
    NextFrame();
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(Game().modeClick, 0u);
}

TEST_F(GameFrameTest, AScriptWaitingForItsTransitionResumesOutsideTheConfirmationBox) {
    Start();
    Game().transition.resumeScript = 1;
    Game().gameMode = MODE_MESSAGE_BOX;
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(Game().script.runFlag, 0u);
    EXPECT_EQ(Game().transition.resumeScript, 1u);

    Game().gameMode = MODE_MESSAGE;
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(Game().script.runFlag, 1u);
    EXPECT_EQ(Game().transition.resumeScript, 0u);
}

// A stepped cell is taken for loading in the frame it steps, whether its bank
// reports the step or a later sprite's movement, and it is taken only once.
TEST_F(GameFrameTest, TheStageFrameTakesEveryCellStepOnce) {
    for (bool laterSpriteMoves : {false, true}) {
        SCOPED_TRACE(laterSpriteMoves);
        h.reset();
        h = std::make_unique<testsupport::HeadlessGame>();
        Start();
        LayerBank& bank = Game().layerSets[1].frontBanks[2];
        bank.SetShown(0, 1);
        Sprite& cells = bank.mainSprites[0];
        ASSERT_EQ(cells.SetFrames("cell%02d", 1, 2, 2, 1, 2, 1), 1);
        cells.StartFrames(Game().frameTime);
        if (laterSpriteMoves) {
            bank.SetShown(3, 1);
            Sprite& mover = bank.mainSprites[3];
            mover.BeginKey();
            mover.KeyPosition(TWEEN_LERP, 100, TWEEN_LERP, 0, 0, 0);
            mover.KeyDuration(10000);
            mover.CommitKey();
            mover.StartAt(Game().frameTime);
        }
        ASSERT_EQ(NextFrame(), 1);
        EXPECT_EQ(cells.currentCell, 1);
        EXPECT_EQ(bank.TakeCellChanged(0, 0), 0);
    }
}

TEST_F(GameFrameTest, ShutdownLeavesNoWindowNoDeviceAndNoScript) {
    Start();
    WindowHandle window = Game().gameWindow.Handle();
    EXPECT_EQ(h->Shutdown(), 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(Game().graphicsManager.device.HasDevice(), 0);
    EXPECT_EQ(Game().script.RecordCount(), 0);
    EXPECT_EQ(host::sys::TimerPeriodDepth(), 0);
}

}  // namespace
