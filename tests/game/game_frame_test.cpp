// Start-up and the frame of the whole game object on the headless host.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "game/game_system.h"
#include "host/gpu/headless.h"
#include "host/sys/clock.h"
#include "host/sys/debug.h"
#include "host/sys/headless.h"
#include "host/window/headless.h"
#include "host/window/message_box.h"
#include "tests/support/grp_encoder.h"
#include "tests/support/headless_game.h"

using namespace host::window;

namespace {

// "スクリプトの初期化に失敗しました"
const char kScriptInitFailed[] =
    "\x83\x58\x83\x4e\x83\x8a\x83\x76\x83\x67\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94\x73\x82\xb5"
    "\x82\xdc\x82\xb5\x82\xbd";
// "エラー"
const char kError[] = "\x83\x47\x83\x89\x81\x5b";

// Every test gets its own game object, built but not started, so that scripts, files and
// configuration can still be put in place before h->Start() reads them.
class GameFrameTest : public ::testing::Test {
protected:
    // Started, with the first batch of "start" run.
    void Start() {
        // The script has to exist before the game starts; initialisation fails without a "start"
        // script.
        ASSERT_TRUE(h->AddIdleStartScript());
        ASSERT_EQ(h->Start(), 1);
        NextFrame();
        // Starting only loads the script and leaves runFlag at 1. The frame above runs it until it
        // waits, which clears the flag, so a later 1 means that something has resumed the script.
        ASSERT_EQ(Game().script.runFlag, 0u);
    }

    int NextFrame() { return h->NextFrame(); }
    GameSystem& Game() { return h->Game(); }

    // Held by pointer so that table-driven tests can replace the game for each case. They call
    // reset() before make_unique, because a plain assignment would build the new game while the
    // old one still existed.
    std::unique_ptr<testsupport::HeadlessGame> h = std::make_unique<testsupport::HeadlessGame>();
};

TEST_F(GameFrameTest, InitFailsWithItsMessageWithoutAStartScript) {
    // The box opens inside Start(), so its answer must be queued beforehand.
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
    // Position 0 with runFlag at 1 shows that initialisation loads the script without running any
    // of it; the first batch belongs to the first frame.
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
    // Forty characters are configured and fifteen arrive, so the name is cut to its field. The
    // configuration counts names from 01, which makes PLAYER_NAME03 index 2 here.
    EXPECT_EQ(std::string(Game().messageText.playerNames[2]), std::string(15, 'n'));
}

TEST_F(GameFrameTest, SystemDataOfTheWrongSizeIsNotRead) {
    // Written before the start, which is when the system data is read. The wrong size must leave a
    // line in the debug log and still let the game start.
    h->Folder().AddFile("save/savedata.000", std::string(1000, '\x01'));
    ASSERT_TRUE(h->AddIdleStartScript());
    ASSERT_EQ(h->Start(), 1);
    EXPECT_NE(std::string(host::sys::headless::DebugLog()).find("system data of 1000 bytes ignored"),
              std::string::npos);
}

TEST_F(GameFrameTest, SkipModeRunsAFrameOnEveryPass) {
    Start();
    // Skipping all text: the lines it reaches have not been read yet.
    Game().variables.sys[SYS_SKIP] = 1;
    Game().messageText.skipMode = 1;
    // Frame() is called directly, without advancing the clock, so skip mode alone accounts for
    // these three frames. The final call, with skipping off and the clock still unmoved, must
    // return 0.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(Game().Frame(), 1) << i;
    Game().messageText.skipMode = 0;
    EXPECT_EQ(Game().Frame(), 0);
}

// Passes without a frame tick: only a button message or a change of state runs a frame.
TEST_F(GameFrameTest, WithoutATickOnlyButtonsAndChangedInputRunAFrame) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas capture nothing. They are handed
        // the game as an argument since a new one is built for each case.
        void (*input)(testsupport::HeadlessGame& h);
        int ran;
    } cases[] = {
        {"nothing", [](testsupport::HeadlessGame&) {}, 0},
        {"a mouse move", [](testsupport::HeadlessGame& h) { h.MoveMouse(300, 200); }, 0},
        {"a wheel turn",
         [](testsupport::HeadlessGame& h) {
             // The wheel delta travels in the high word of the parameter: 120, one notch, shifted
             // up by 16 bits.
             headless::PushMessage(h.Game().gameWindow.Handle(), WM_MOUSEWHEEL, static_cast<uptr_t>(120) << 16, 0);
         },
         0},
        {"a right button press", [](testsupport::HeadlessGame& h) { h.MouseDown(300, 200, MOUSE_RIGHT); }, 1},
        {"a key press", [](testsupport::HeadlessGame& h) { h.KeyDown(VK_SPACE); }, 1},
        // The flag a button message leaves for the frame after it, with the
        // button's state already settled.
        {"a pending button event", [](testsupport::HeadlessGame& h) { h.Game().input.Variables().buttonEvent = 1; }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.reset();
        h = std::make_unique<testsupport::HeadlessGame>();
        Start();
        // This also proves that starting left no input pending, so a frame run below can only come
        // from the case's own input.
        ASSERT_EQ(Game().Frame(), 0);  // the clock has not moved
        c.input(*h);
        // Queued messages reach the input state only when they are pumped, so this has to come
        // between the input and the frame.
        h->Pump();
        EXPECT_EQ(Game().Frame(), c.ran);
    }
}

// The input rules of the update, seen as the click that reaches the mode handler.
TEST_F(GameFrameTest, UpdateTurnsInputIntoTheHandlersClick) {
    // The first four numbers are the message flags before the frame, and click says whether the
    // left button goes down. The rest is expected afterwards: "skip advances" has skip 1 and no
    // click, yet the handler sees a click of 1 and skip stays on.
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
        // Measured after the push, so a return shows as one less: a depth of 1 becomes 0. Cases
        // that must not return have to keep the pushed call.
        const int depth = game.script.Depth();

        MessageText& m = game.messageText;
        // The flags are set after Start(), so the frame under test is the first to act on them.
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
    // The key was never released, so only the change from up to down counts as a click.
    EXPECT_EQ(Game().modeClick, 0u);  // still held
    headless::KeyUp(VK_RETURN);
    NextFrame();

    headless::KeyDown(VK_CONTROL);
    // Control is pressed once and held, and unlike Enter it must give a click in each of these
    // frames.
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(NextFrame(), 1);
        EXPECT_EQ(Game().modeClick, 1u) << i;
    }
    headless::KeyUp(VK_CONTROL);
    // This frame takes in the release and is not checked; the next one must be free of clicks.
    NextFrame();
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(Game().modeClick, 0u);
}

TEST_F(GameFrameTest, AScriptWaitingForItsTransitionResumesOutsideTheConfirmationBox) {
    Start();
    // Set by hand in place of a finished transition. Start() left runFlag at 0, so only this
    // request can raise it.
    Game().transition.resumeScript = 1;
    Game().gameMode = MODE_MESSAGE_BOX;
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(Game().script.runFlag, 0u);
    // The request must outlast the confirmation box. Were it dropped here, the script would never
    // resume once the box had closed.
    EXPECT_EQ(Game().transition.resumeScript, 1u);

    Game().gameMode = MODE_MESSAGE;
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(Game().script.runFlag, 1u);
    EXPECT_EQ(Game().transition.resumeScript, 0u);
}

// Escape, as the keyboard delivers it to the game's window.
void PressEscape(testsupport::HeadlessGame& h) {
    // This only queues the message. Callers queue the answer to the quit question first and run a
    // frame afterwards, in which the key is handled.
    headless::PushMessage(h.Game().gameWindow.Handle(), WM_KEYDOWN, VK_ESCAPE, 1);
}

// Boxes of all kinds are kept in one list, so script errors are told apart by their caption; a
// quit question does not add to the count.
int ScriptErrorBoxes() {
    int n = 0;
    for (int i = 0; i < headless::BoxCount(); ++i)
        if (std::string(headless::Box(i).caption) == "Script Error") ++n;
    return n;
}

// Does nothing. It is installed as the hook for unanswered boxes where a test does not care what
// is asked.
void AnyAnswer(const char*, const char*) {}

TEST_F(GameFrameTest, ScriptsJumpingToEachOtherInALoopLeaveEveryFrameItsTurn) {
    for (int call : {1, 2}) {
        SCOPED_TRACE(call == 1 ? "jumps" : "calls");
        h.reset();
        h = std::make_unique<testsupport::HeadlessGame>();
        // For the first round this makes the line: flow 1 u8:1 u8:2 "other". Each script holds
        // only such a line naming the other script, so neither ever waits and only the batch limit
        // can end the frame.
        const std::string line = "flow " + std::to_string(call) + " u8:1 u8:2 ";
        ASSERT_TRUE(h->AddScript("start", line + "\"other\"\n"));
        ASSERT_TRUE(h->AddScript("other", line + "\"start\"\n"));
        ASSERT_EQ(h->Start(), 1);
        for (int frame = 0; frame < 5; ++frame) {
            ASSERT_EQ(NextFrame(), 1);
            EXPECT_EQ(Game().scriptBatch.cut, 1u);
            EXPECT_GT(Game().scriptBatch.loads, 1u);
            // Each load is charged kScriptLoadWork against kBatchWorkLimit, so the quotient is the
            // most loads a batch can afford. More than one load shows that the scripts really did
            // follow each other within the frame.
            EXPECT_LE(Game().scriptBatch.loads, kBatchWorkLimit / kScriptLoadWork);
        }
        // The point of cutting the batch: input is still handled, so the player can leave a game
        // whose script never waits.
        headless::QueueAnswer(IDYES);
        PressEscape(*h);
        NextFrame();
        EXPECT_EQ(Game().running, 0u);
    }
}

TEST_F(GameFrameTest, AScriptThatRunsOffItsEndIsReportedOnceAndTheGameStillQuits) {
    ASSERT_TRUE(h->AddScript("start", "system 99\nflow 40\n"));
    ASSERT_EQ(h->Start(), 1);
    headless::QueueAnswer(IDOK);
    // Only one answer is queued for sixty frames. The stopped script must not be run and reported
    // again, which the single box and the cleared runFlag confirm.
    for (int frame = 0; frame < 60; ++frame) ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(ScriptErrorBoxes(), 1);
    EXPECT_EQ(Game().script.runFlag, 0u);

    // Whatever the game answers a close request with, the frame takes it.
    headless::SetUnansweredHook(AnyAnswer);
    headless::PushMessage(Game().gameWindow.Handle(), WM_CLOSE, 0, 0);
    NextFrame();
    EXPECT_EQ(Game().exitRequest, 0u);
    headless::SetUnansweredHook(nullptr);

    headless::QueueAnswer(IDYES);
    PressEscape(*h);
    NextFrame();
    EXPECT_EQ(Game().running, 0u);
    // Neither the close request nor quitting may bring the report up a second time.
    EXPECT_EQ(ScriptErrorBoxes(), 1);
}

// The scaled frame: render target 3, made larger than the design size and
// cleared black, drawn at half size over a blue back buffer. Its source size
// decides where black reaches.
TEST_F(GameFrameTest, TheScaledFrameTakesItsSourceSizeFromTheScreenMode) {
    struct Case {
        const char* name;
        u8 fullScreen, wideList, processingType;
        i32 offsetX;
        int sourceWidth, sourceHeight;
    } cases[] = {
        {"windowed, 4:3: the 4:3 full-screen mode", 0, 0, 0, 0, 640, 480},
        {"windowed, wide: the wide full-screen mode", 0, 1, 0, 0, 960, 540},
        {"full screen, wide: the whole target", 1, 1, 0, 0, 1024, 768},
        {"full screen, 4:3, centred by type 1: the whole target", 1, 0, 1, 10, 1024, 768},
        {"full screen, 4:3, type 1 not moved: as the state had it", 1, 0, 1, 0, 800, 600},
        {"full screen, 4:3, type 0: as the state had it", 1, 0, 0, 10, 800, 600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        h.reset();
        h = std::make_unique<testsupport::HeadlessGame>();
        Start();
        GameSystem& game = Game();
        // The target is at least as large as every source size in the table, so each case can be
        // told apart by how far the black reaches.
        ASSERT_EQ(game.graphicsManager.CreateRenderTarget(3, 1024, 768, TEXTURE_FORMAT_A8R8G8B8), 1);
        // Opaque blue. The comparisons below mask out alpha, which leaves 0x0000FF for the back
        // buffer and 0 for the target.
        game.graphicsManager.device.clearColour = 0xFF0000FFu;
        game.scaledDrawing = 1;
        game.scaleX = game.scaleY = 0.5f;
        game.windowSizes.fullscreenNormal = {1, 640, 480};
        game.windowSizes.fullscreenWide = {1, 960, 540};
        game.windowSizes.screenOffsetX = c.offsetX;
        // 800 by 600 differs from both full-screen modes and from the target, so the cases that
        // keep the state's own size cannot pass by accident.
        game.transition.mainSprite.current.rectWidth = 800;
        game.transition.mainSprite.current.rectHeight = 600;
        game.variables.sys[SYS_SCREEN] = c.fullScreen;
        game.variables.sys[SYS_WINDOW_ASPECT] = c.wideList;
        game.variables.sys[SYS_FULLSCREEN_TYPE] = c.processingType;
        ASSERT_EQ(NextFrame(), 1);

        // Half the source, about its middle: from a quarter to three quarters.
        const int left = c.sourceWidth / 4, right = c.sourceWidth * 3 / 4;
        // A 640 by 480 source gives black from 160 to 480 across and from 120 to 360 down. Even
        // 1024 by 768 ends at 768 and 576, inside the 800 by 600 frame, so the outer probes stay
        // on the picture.
        const int top = c.sourceHeight / 4, bottom = c.sourceHeight * 3 / 4;
        // Probes keep three pixels away from the border, so rounding or filtering at the edge does
        // not decide the result.
        constexpr int kEdge = 3;
        auto colour = [&](int x, int y) { return h->FramePixel(x, y) & 0x00FFFFFFu; };
        EXPECT_EQ(colour(left + kEdge, top + kEdge), 0u);
        EXPECT_EQ(colour(right - kEdge, bottom - kEdge), 0u);
        EXPECT_EQ(colour(left - kEdge, top - kEdge), 0x0000FFu);
        EXPECT_EQ(colour(right + kEdge, bottom + kEdge), 0x0000FFu);
    }
}

// The present that loses the device resets it in the same frame: pictures
// come back and the next frame is presented again.
TEST_F(GameFrameTest, ALostDeviceIsResetInItsFrameAndItsPicturesComeBack) {
    const testsupport::GrpSource source = testsupport::MakeTestPicture(300, 200, 21, false);
    const std::vector<u8> grp = testsupport::EncodeGrp(source, GRP_HUFFMAN_LZ);
    ASSERT_TRUE(h->Folder().AddPacEntry("grd.pac", "pic", std::string(grp.begin(), grp.end())));
    Start();
    GameSystem& game = Game();
    constexpr int kSlot = 200;
    ResourceRef ref;
    ASSERT_GT(game.locator.Find("pic", RES_GRP, 0, &ref), 0);
    ASSERT_EQ(game.graphicsManager.LoadTexture(kSlot, ref, TEXTURE_POOL_MANAGED), 1);
    auto pixels = [&] {
        u32* copy = nullptr;
        // EXPECT rather than ASSERT, because ASSERT returns without a value and this lambda
        // returns a vector. The copied pixels belong to the caller, who frees them.
        EXPECT_EQ(game.graphicsManager.imageTextures[kSlot].CopyPixels(&copy), 1);
        std::vector<u32> out(copy, copy + 300 * 200);
        std::free(copy);
        return out;
    };
    const std::vector<u32> before = pixels();

    // Armed only after the reference pixels were copied, so the loss falls in the next frame's
    // present.
    host::gpu::headless::LoseDeviceOnPresent(1);
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_EQ(game.graphicsManager.device.IsLost(), 0u);
    EXPECT_EQ(pixels(), before);
    // Counted after the frame that lost the device, so only a present made by the following frame
    // can raise it.
    const int presents = headless::PresentCount();
    ASSERT_EQ(NextFrame(), 1);
    EXPECT_GT(headless::PresentCount(), presents);
}

TEST_F(GameFrameTest, FilesChangedBetweenFramesAreFoundFromTheNextFrame) {
    Start();
    ResourceRef ref;
    // Looking the name up before the file exists matters: a miss remembered from here must not
    // hide the file after the next frame.
    ASSERT_EQ(Game().locator.Find("later", RES_SCRIPT, 0, &ref), 0);
    ASSERT_TRUE(h->Folder().AddFile("script/later.txt", "added"));
    ASSERT_TRUE(h->Folder().WritePac("grd.pac", {{"bg", "new"}}));
    ASSERT_EQ(NextFrame(), 1);
    ASSERT_EQ(Game().locator.Find("later", RES_SCRIPT, 0, &ref), 1);
    EXPECT_STREQ(ref.path, "script/later.txt");
    ASSERT_EQ(Game().locator.Find("bg", RES_GRP, 0, &ref), 1);
    // For an archived entry the path names the archive, while a loose file gives its own path, as
    // above.
    EXPECT_STREQ(ref.path, "grd.pac");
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
        // The animation starts at the current frame time, so the next frame is the one that steps
        // from cell 0 to cell 1.
        cells.StartFrames(Game().frameTime);
        if (laterSpriteMoves) {
            bank.SetShown(3, 1);
            Sprite& mover = bank.mainSprites[3];
            mover.BeginKey();
            mover.KeyPosition(TWEEN_LERP, 100, TWEEN_LERP, 0, 0, 0);
            // The long duration keeps this sprite moving throughout the tested frame, so the bank
            // has a movement to report after the cell step of sprite 0.
            mover.KeyDuration(10000);
            mover.CommitKey();
            mover.StartAt(Game().frameTime);
        }
        ASSERT_EQ(NextFrame(), 1);
        EXPECT_EQ(cells.currentCell, 1);
        // Taking the change also clears it. A 0 here, although the cell did step, means the frame
        // has already taken it.
        EXPECT_EQ(bank.TakeCellChanged(0, 0), 0);
    }
}

TEST_F(GameFrameTest, ShutdownLeavesNoWindowNoDeviceAndNoScript) {
    Start();
    // The handle is kept from before the shutdown so that the window itself can be checked
    // afterwards.
    WindowHandle window = Game().gameWindow.Handle();
    EXPECT_EQ(h->Shutdown(), 1);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(Game().graphicsManager.device.HasDevice(), 0);
    EXPECT_EQ(Game().script.RecordCount(), 0);
    // Zero means that every timer period begun for the game has been ended again.
    EXPECT_EQ(host::sys::TimerPeriodDepth(), 0);
}

}  // namespace
