// Start-up and the frame of the whole game object on the headless host.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/platform/message_handlers.h"
#include "game/game_system.h"
#include "host/sys/backend.h"
#include "host/sys/clock.h"
#include "host/sys/debug.h"
#include "host/sys/headless.h"
#include "host/window/message_box.h"
#include "tests/support/game_folder.h"
#include "tests/support/script_files.h"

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
    void SetUp() override {
        host::UseHeadless();
        FreeMessageHandlers();
        ResetInputVariables();
        gWindowActive = 1;
        folder = std::make_unique<testsupport::GameFolder>();
        folder->AddFile("script/_system.txt", testsupport::SystemText("Title", "Brand"));
    }
    void TearDown() override {
        if (game) game->Shutdown();
        FreeMessageHandlers();
    }

    static void Pump() {
        Message msg;
        while (PeekMessage(&msg)) {
            if (msg.message == WM_QUIT) continue;
            TranslateMessage(msg);
            DispatchMessage(msg);
        }
    }

    // Started, with the first batch of "start" run.
    void Start() {
        ASSERT_TRUE(testsupport::AddIdleStartScript(*folder));
        game = std::make_unique<GameSystem>();
        ASSERT_EQ(game->Init(nullptr), 1);
        NextFrame();
        ASSERT_EQ(game->script.runFlag, 0u);
    }

    // One frame after the next timer tick.
    int NextFrame() {
        host::sys::headless::AdvanceTime(34);
        Pump();
        return game->Frame();
    }

    std::unique_ptr<testsupport::GameFolder> folder;
    std::unique_ptr<GameSystem> game;
};

TEST_F(GameFrameTest, InitFailsWithItsMessageWithoutAStartScript) {
    game = std::make_unique<GameSystem>();
    headless::QueueAnswer(IDOK);
    EXPECT_EQ(game->Init(nullptr), 0);
    ASSERT_EQ(headless::BoxCount(), 1);
    EXPECT_STREQ(headless::Box(0).text, kScriptInitFailed);
    EXPECT_STREQ(headless::Box(0).caption, kError);
    EXPECT_EQ(headless::Box(0).style, MB_OK);
    // The window exists by then.
    EXPECT_NE(game->gameWindow.Handle(), nullptr);
}

TEST_F(GameFrameTest, InitLeavesTheGameReadyForItsFirstFrame) {
    ASSERT_TRUE(testsupport::AddIdleStartScript(*folder));
    game = std::make_unique<GameSystem>();
    ASSERT_EQ(game->Init(nullptr), 1);
    EXPECT_EQ(game->systemMode, SYSTEM_GAME);
    EXPECT_EQ(game->gameMode, MODE_MESSAGE);
    EXPECT_STREQ(game->script.frame.name, "start");
    EXPECT_EQ(game->script.frame.position, 0u);
    EXPECT_EQ(game->script.Depth(), 0);
    EXPECT_EQ(game->script.runFlag, 1u);
    EXPECT_EQ(headless::BoxCount(), 0);
}

TEST_F(GameFrameTest, EmptyPlayerNamesAreFilledFromTheConfiguration) {
    folder->AddFile("script/_system.txt",
                    testsupport::SystemText("Title", "Brand", "PLAYER_NAME03=" + std::string(40, 'n') + "\n"));
    ASSERT_TRUE(testsupport::AddIdleStartScript(*folder));
    game = std::make_unique<GameSystem>();
    // As if the system data had cleared the name.
    game->messageText.playerNames[2][0] = '\0';
    ASSERT_EQ(game->Init(nullptr), 1);
    EXPECT_EQ(std::string(game->messageText.playerNames[2]), std::string(15, 'n'));
}

TEST_F(GameFrameTest, SystemDataOfTheWrongSizeIsNotRead) {
    folder->AddFile("save/savedata.000", std::string(1000, '\x01'));
    ASSERT_TRUE(testsupport::AddIdleStartScript(*folder));
    game = std::make_unique<GameSystem>();
    ASSERT_EQ(game->Init(nullptr), 1);
    EXPECT_NE(std::string(host::sys::headless::DebugLog()).find("system data of 1000 bytes ignored"),
              std::string::npos);
}

TEST_F(GameFrameTest, SkipModeRunsAFrameOnEveryPass) {
    Start();
    game->messageText.skipMode = 1;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(game->Frame(), 1) << i;
    game->messageText.skipMode = 0;
    EXPECT_EQ(game->Frame(), 0);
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
        {"plain script auto returns from nothing", 0, 0, 1, 0, true, 1, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.reset();
        host::UseHeadless();
        FreeMessageHandlers();
        ResetInputVariables();
        folder = std::make_unique<testsupport::GameFolder>();
        folder->AddFile("script/_system.txt", testsupport::SystemText("Title", "Brand"));
        Start();
        game->script.PushCall();  // a call to return from
        const int depth = game->script.Depth();

        MessageText& m = game->messageText;
        m.skipMode = c.skip;
        m.autoMode = c.autoMode;
        m.scriptAuto = c.scriptAuto;
        m.scriptAutoReturn = c.scriptAutoReturn;
        if (c.click) headless::MouseButton(WM_LBUTTONDOWN, 10, 10);
        ASSERT_EQ(NextFrame(), 1);
        EXPECT_EQ(game->modeClick, c.handlerClick);
        EXPECT_EQ(m.skipMode, c.skipAfter);
        EXPECT_EQ(m.scriptAutoReturn, c.scriptAutoReturnAfter);
        EXPECT_EQ(game->script.Depth(), c.returned ? depth - 1 : depth);
        if (c.returned) {
            EXPECT_EQ(m.autoMode, 0u);
            // The returned-to script runs in the next frame.
            EXPECT_EQ(game->script.runFlag, 1u);
        }
    }
}

TEST_F(GameFrameTest, EnterCountsOnceAndControlEveryFrame) {
    Start();
    headless::KeyDown(VK_RETURN);
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(game->modeClick, 1u);
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(game->modeClick, 0u);  // still held
    headless::KeyUp(VK_RETURN);
    NextFrame();

    headless::KeyDown(VK_CONTROL);
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(NextFrame(), 1);
        EXPECT_EQ(game->modeClick, 1u) << i;
    }
    headless::KeyUp(VK_CONTROL);
    NextFrame();
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(game->modeClick, 0u);
}

TEST_F(GameFrameTest, AScriptWaitingForItsTransitionResumesOutsideTheConfirmationBox) {
    Start();
    game->transition.resumeScript = 1;
    game->gameMode = MODE_MESSAGE_BOX;
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(game->script.runFlag, 0u);
    EXPECT_EQ(game->transition.resumeScript, 1u);

    game->gameMode = MODE_MESSAGE;
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(game->script.runFlag, 1u);
    EXPECT_EQ(game->transition.resumeScript, 0u);
}

TEST_F(GameFrameTest, ShutdownLeavesNoWindowNoDeviceAndNoScript) {
    Start();
    WindowHandle window = game->gameWindow.Handle();
    EXPECT_EQ(game->Shutdown(), 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(game->graphicsManager.device.HasDevice(), 0);
    EXPECT_EQ(game->script.RecordCount(), 0);
    EXPECT_EQ(host::sys::TimerPeriodDepth(), 0);
    game.reset();
}

}  // namespace
